// The export command shared by the main window and the history window.
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "base/settings.h"
#include "history/export_command.h"
#include "store/history_manager.h"
#include "support/test_support.h"

#if defined(Q_OS_LINUX)
#include <sys/stat.h>
#endif

using tronvel::Json;

namespace {

// What one box showed, and on which window.
struct Box {
    QString title;
    QString text;
    // NoIcon doubles as the "no box appeared" value, which the outcome rows use for a cancelled
    // export.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    int count = 0;
};

// The callback writes through `out` when a modal window appears, so the Box must outlive the
// returned answerer. A window that is not a message box is closed and leaves `count` at 0, so a
// test checking the count sees that no box came.
std::unique_ptr<test_support::ModalAnswerer> answer_box(Box* out) {
    return std::make_unique<test_support::ModalAnswerer>([out](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            w->close();
            return;
        }
        // Everything is copied before the click, because clicking OK ends the box and its widget
        // may not be there afterwards.
        out->title = box->windowTitle();
        out->text = box->text();
        out->icon = box->icon();
        out->parent = box->parentWidget();
        ++out->count;
        box->button(QMessageBox::Ok)->click();
    });
}

// The dialog stand-in: records what it was asked and gives `answer`.
struct Asked {
    QWidget* parent = nullptr;
    QString caption, proposed, filter;
    int count = 0;
};

// The returned function holds `answer` by value but `asked` by pointer, so the Asked must live
// until the command returns. The braces read the old `asked->count` before the assignment replaces
// the whole struct, so a second call would leave 2 there.
tronvel::SaveFileDialog answering(const QString& answer, Asked* asked) {
    return [answer, asked](QWidget* parent, const QString& caption, const QString& proposed,
                           const QString& filter) {
        *asked = {parent, caption, proposed, filter, asked->count + 1};
        return answer;
    };
}

// Passed in or set as the store's clock, this makes the expected name fixed: 2026-03-14 15:30:05
// becomes 20260314_153005.
const QDateTime EXPORT_TIME(QDate(2026, 3, 14), QTime(15, 30, 5));

}  // namespace

class TestExportCommand : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row, so every run starts
    // with the same availability flag.
    void init() {
        // A build without the writer can only refuse.
        const QByteArrayList need_no_writer = {"writer_missing", "default_file_name"};
        // The list holds slot names as text. Renaming one of those two tests without changing the
        // list would make it skip in a build without the writer.
        if (!tronvel::spreadsheet_writer_built_in() &&
            !need_no_writer.contains(QTest::currentTestFunction()))
            QSKIP("built without the spreadsheet writer");
        tronvel::EXCEL_AVAILABLE = true;
    }
    // The flag is global, so the value forced by init() or by writer_missing is put back to what
    // the build really supports.
    void cleanup() { tronvel::EXCEL_AVAILABLE = tronvel::spreadsheet_writer_built_in(); }

    // A pipe where Qt keeps its file dialogs' settings once hung the
    // export's dialog for good. Run in a child of this program that starts
    // with that configuration folder (Qt reads its path once), killed if
    // it hangs.
    void pipe_at_qt_settings_file() {
#if defined(Q_OS_LINUX)
        // The same function plays both parent and child. The variable selects the child's part;
        // without this branch the child would start another child in turn.
        if (qEnvironmentVariableIsSet("TRONVEL_QT_SETTINGS_CHILD")) {
            test_support::TempHome home;
            HistoryManager store;
            auto answer = std::make_unique<test_support::ModalAnswerer>(
                [](QWidget* dialog) { dialog->close(); });
            // With no dialog function passed, the command opens the real file dialog, which is
            // what reads Qt's settings file. The answerer above closes it, so a healthy run
            // returns at once.
            tronvel::run_export_command(&store, nullptr);
            // Proves that a dialog really opened; a command that returned early would otherwise
            // pass as "did not hang".
            QVERIFY(answer->seen());
            return;
        }
        QTemporaryDir config;
        // Opening a pipe for reading normally blocks until some process opens it for writing, and
        // nobody does here.
        QCOMPARE(
            ::mkfifo(
                QFile::encodeName(config.filePath(QStringLiteral("QtProject.conf"))).constData(),
                0600),
            0);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set in the child's environment before it starts, so the folder with the pipe is the one
        // its Qt finds. The parent's own settings stay untouched.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("TRONVEL_QT_SETTINGS_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        // Test output and Qt's warnings arrive in one stream, so readAll() below can show both
        // when the child fails.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("pipe_at_qt_settings_file")});
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(30000);
        // The child is killed before any check, because a failing QVERIFY2 returns from the
        // function at once and would leave the hung process to the destructor.
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        QVERIFY2(ended, "the export's file dialog hung on the pipe");
        // A Qt Test program exits with its number of failed tests, so 0 means the child's own
        // checks held.
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
        // The pipe must still be there: getting past it by deleting the user's file would not
        // count.
        QVERIFY(QFileInfo(config.filePath(QStringLiteral("QtProject.conf"))).exists());
#else
        QSKIP("pipes at the configuration folder are a Linux matter here");
#endif
    }

    void default_file_name_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("system_locale");
        const QByteArray c;
        QTest::newRow("afternoon") << EXPORT_TIME << "tronvel_history_20260314_153005.xlsx" << c;
        QTest::newRow("zero-padded morning") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))
                                             << "tronvel_history_20260102_030405.xlsx" << c;
        QTest::newRow("last second of the year")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))
            << "tronvel_history_20251231_235959.xlsx" << c;
        // A locale with digits of its own still gives a file name of 0 to 9.
        QTest::newRow("Arabic locale")
            << EXPORT_TIME << "tronvel_history_20260314_153005.xlsx" << QByteArray("ar_EG.UTF-8");
    }
    void default_file_name() {
        QFETCH(QDateTime, now);
        QFETCH(QString, name);
        QFETCH(QByteArray, system_locale);
        TEST_SUPPORT_UNDER_SYSTEM_LOCALE(system_locale);
        QCOMPARE(tronvel::default_export_file_name(now), name);
    }

    void outcomes_data() {
        QTest::addColumn<QString>("answer");  // relative to a fresh folder; empty: cancel
        QTest::addColumn<QByteArray>("favorites");
        // Stored as int on both sides, so the enum needs no registration as a test data type.
        QTest::addColumn<int>("icon");  // QMessageBox::Icon, NoIcon: no box
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");  // the whole text, or its first line and newline
        QTest::addColumn<bool>("file_written");
        QTest::newRow("success") << "book.xlsx" << QByteArray(R"([{"id":"1"}])")
                                 << int(QMessageBox::Information) << "Готово"
                                 << "✅ История экспортирована!" << true;
        QTest::newRow("cancel") << "" << QByteArray("[]") << int(QMessageBox::NoIcon) << ""
                                << "" << false;
        // The history record's result is the number 1500, while this favourite's is an object,
        // which makes the export fail. The file exists all the same, so a critical box does not
        // imply that nothing was written.
        QTest::newRow("favourite with a map result")
            << "book.xlsx" << QByteArray(R"([{"id":"1","result":{"a":1}}])")
            << int(QMessageBox::Critical) << "Ошибка"
            << "Не удалось экспортировать:\n"
            << true;
        // The folder "missing" is never created inside the temporary folder, so the file cannot be
        // opened for writing.
        QTest::newRow("unwritable path")
            << "missing/book.xlsx" << QByteArray("[]") << int(QMessageBox::Critical) << "Ошибка"
            << "Не удалось экспортировать:\n"
            << false;
    }
    void outcomes() {
        QFETCH(QString, answer);
        QFETCH(QByteArray, favorites);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, file_written);
        test_support::TempHome home;
        HistoryManager store;
        store.set_clock([] { return EXPORT_TIME; });
        store.history = {tronvel::make_record(Json::parse(R"({"id":"1","result":1500})"))};
        for (const Json& f : Json::parse(favorites.constData()))
            store.favorites.push_back(tronvel::make_record(f));
        QTemporaryDir out;
        // Cancel must be passed on as an empty path. Joining an empty name to the folder would
        // give the folder's own path instead.
        const QString path = answer.isEmpty() ? QString() : out.filePath(answer);
        QWidget window;
        Asked asked;
        Box box;
        // Installed before the command runs, since the box blocks inside that call until something
        // answers it.
        auto answerer = answer_box(&box);
        tronvel::run_export_command(&store, &window, answering(path, &asked));

        QCOMPARE(asked.count, 1);
        QCOMPARE(asked.parent, &window);
        QCOMPARE(asked.caption, QStringLiteral("Сохранить историю в Excel"));
        QCOMPARE(asked.proposed, QStringLiteral("tronvel_history_20260314_153005.xlsx"));
        QCOMPARE(asked.filter, QStringLiteral("Excel Files (*.xlsx)"));
        QCOMPARE(QFileInfo::exists(path), file_written);
        if (icon == QMessageBox::NoIcon) {
            QCOMPARE(box.count, 0);
            // Checks the whole folder, because with an empty path the existence check above cannot
            // notice a file written under another name.
            QVERIFY(QDir(out.path()).isEmpty());
            return;
        }
        QCOMPARE(box.count, 1);
        QCOMPARE(int(box.icon), icon);
        QCOMPARE(box.parent, &window);
        QCOMPARE(box.title, title);
        if (icon == QMessageBox::Critical) {
            // The reason follows on the second line.
            QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
            // The text must be longer than the first line with its newline, so an empty reason
            // fails.
            QVERIFY2(box.text.size() > text.size(), qPrintable(box.text));
        } else {
            QCOMPARE(box.text, text);
        }
    }

    // The critical box shows the store's own message below its first line.
    void failure_shows_store_message() {
        test_support::TempHome home;
        HistoryManager store;
        store.favorites = {tronvel::make_record(Json::parse(R"({"result":[1]})"))};
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("book.xlsx"));
        QString reason;
        try {
            // The store is called directly first to learn its message. The command then writes to
            // another file name, so the comparison also relies on the message not containing the
            // path.
            store.export_to_excel(out.filePath(QStringLiteral("direct.xlsx")));
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
        }
        QVERIFY(!reason.isEmpty());
        QWidget window;
        Asked asked;
        Box box;
        auto answerer = answer_box(&box);
        tronvel::run_export_command(&store, &window, answering(path, &asked));
        QCOMPARE(box.text, QStringLiteral("Не удалось экспортировать:\n") + reason);
    }

    void writer_missing() {
        test_support::TempHome home;
        HistoryManager store;
        // Imitates a build without the writer even where it is built in; cleanup() undoes it.
        tronvel::EXCEL_AVAILABLE = false;
        QWidget window;
        Asked asked;
        Box box;
        auto answerer = answer_box(&box);
        tronvel::run_export_command(&store, &window,
                                    answering(QStringLiteral("/tmp/x.xlsx"), &asked));
        // The refusal comes before the dialog, so the user is never asked for a name that cannot
        // be used and the path given above goes unused.
        QCOMPARE(asked.count, 0);
        QCOMPARE(box.count, 1);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent, &window);
        QCOMPARE(box.title, QStringLiteral("Ошибка"));
        QCOMPARE(box.text, QStringLiteral("Библиотека ") +
                               tronvel::settings::spreadsheet_library() +
                               QStringLiteral(" не установлена.\n\n") +
                               tronvel::settings::spreadsheet_install_command());
    }

    void real_file_dialog_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }
    // The windows' form of the command opens the toolkit's save dialog.
    void real_file_dialog() {
        QFETCH(bool, accept);
        test_support::TempHome home;
        HistoryManager store;
        store.set_clock([] { return EXPORT_TIME; });
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("chosen.xlsx"));
        QWidget window;
        QString title, proposed;
        QStringList filters;
        Box box;
        // Declared out here so that it outlives the dialog's callback: the message box appears
        // only after that callback has returned.
        std::unique_ptr<test_support::ModalAnswerer> box_answerer;
        test_support::ModalAnswerer dialog_answerer([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) {
                w->close();
                return;
            }
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            // The dialog reports full paths, so only the file name is compared; value(0) gives an
            // empty string rather than failing when nothing is selected.
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            if (!accept) {
                dialog->reject();
                return;
            }
            // Typed into the file name box, as a user does. selectFile leaves
            // the box as it is while the box has the focus, and whether it
            // has it yet depends on when the dialog's window is activated.
            auto* name_box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name_box);
            name_box->setText(path);
            QCOMPARE(dialog->selectedFiles(), QStringList{path});
            // Created only now, because answer_box closes any window that is not a message box and
            // could have cancelled the file dialog itself.
            box_answerer = answer_box(&box);
            // QFileDialog declares accept() protected while QDialog has it public. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
        tronvel::run_export_command(&store, &window);

        QVERIFY(dialog_answerer.seen());
        QCOMPARE(title, QStringLiteral("Сохранить историю в Excel"));
        QCOMPARE(filters, QStringList{QStringLiteral("Excel Files (*.xlsx)")});
        QCOMPARE(proposed, QStringLiteral("tronvel_history_20260314_153005.xlsx"));
        QCOMPARE(QFileInfo::exists(path), accept);
        // Cancelling is silent: no file and no box.
        QCOMPARE(box.count, accept ? 1 : 0);
        if (accept) QCOMPARE(box.text, QStringLiteral("✅ История экспортирована!"));
    }
};

// Supplies a main() that takes test names as arguments, which the pipe test relies on to run a
// single function in its child.
QTEST_MAIN(TestExportCommand)
#include "test_export_command.moc"
