// Start-up: the log line layout, the order of the start-up lines, the user
// folders, and the program itself writing and appending its log.

#include <sys/stat.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>
#include <algorithm>

#include "app/startup.h"
#include "base/logging.h"
#include "base/settings.h"
#include "base/user_folders.h"
#include "shell/main_window.h"
#include "support/test_support.h"

#ifdef TRONVEL_XLSXWRITER_FILE
#include <tronvel/spreadsheet_writer.h>
#endif

namespace {

QString read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Runs the program (its test build, which takes the home folder from
// TRONVEL_TEST_HOME) under `home` until it reports that it is running, then
// ends it. Returns what it wrote to standard error.
QString run_program_once(const QString& home,
                         const QByteArray& until = QByteArrayLiteral("Программа запущена"),
                         const QStringList& arguments = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRONVEL_TEST_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // Another working folder: the plug-in folder must not depend on it.
    p.setWorkingDirectory(QFileInfo(home).isDir() ? home : QDir::tempPath());
    const auto lines_in_log = [&home](const QByteArray& text) {
        // Some tests put a FIFO there: only a regular file is read.
        QFile log(home + QStringLiteral("/Documents/Тронвел/logs/tronvel.log"));
        if (!QFileInfo(log).isFile() || !log.open(QIODevice::ReadOnly)) return -1;
        return int(log.readAll().count(text));
    };
    const int logged_before = std::max(0, lines_in_log(until));
    p.start(QStringLiteral(TRONVEL_BINARY_DIR "/tronvel_under_test"), arguments);
    if (!p.waitForStarted(10000)) return {};
    QByteArray err;
    QElapsedTimer t;
    t.start();
    while (!err.contains(until) && t.elapsed() < 20000) {
        p.waitForReadyRead(200);
        err += p.readAllStandardError();
    }
    // A line reaches standard error before the log file: killed in between,
    // the file would lack it.
    while (err.contains(until) && t.elapsed() < 30000) {
        const int in_log = lines_in_log(until);
        if (in_log < 0 || in_log >= logged_before + err.count(until)) break;
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
    }
    p.kill();
    p.waitForFinished(5000);
    err += p.readAllStandardError();
    return QString::fromUtf8(err);
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void log_line_layout_data();
    void log_line_layout();
    void start_up_lines_in_order_data();
    void start_up_lines_in_order();
    void export_availability_from_the_library_data();
    void export_availability_from_the_library();
    void ensure_directories_under_empty_home();
    void program_appends_its_log();
    void qt_messages_reach_the_log_data();
    void qt_messages_reach_the_log();
    void qt_message_from_a_sink_does_not_loop();
    void program_logs_qt_warnings();
    void qt_texts_in_russian_data();
    void qt_texts_in_russian();
    void log_path_not_a_regular_file_data();
    void log_path_not_a_regular_file();
    void no_user_folders_is_reported();
};

void TestStartup::log_line_layout_data() {
    QTest::addColumn<QByteArray>("system_locale");
    QTest::newRow("as run") << QByteArray();
    // Digits of its own: the time stamp must keep 0 to 9.
    QTest::newRow("Arabic") << QByteArray("ar_EG.UTF-8");
}

void TestStartup::log_line_layout() {
    QFETCH(QByteArray, system_locale);
    TEST_SUPPORT_UNDER_SYSTEM_LOCALE(system_locale);
    const QDateTime when(QDate(2026, 3, 14), QTime(15, 30, 5, 42));
    QCOMPARE(tronvel::logging::format_line(when, "main", tronvel::logging::Level::Info,
                                           QStringLiteral("Программа запущена")),
             QStringLiteral("2026-03-14 15:30:05,042 - main - INFO - Программа запущена"));
    QCOMPARE(tronvel::logging::format_line(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)),
                                           "module_manager", tronvel::logging::Level::Warning,
                                           QStringLiteral("x")),
             QStringLiteral("2026-01-02 03:04:05,006 - module_manager - WARNING - x"));
    QCOMPARE(tronvel::logging::format_line(when, "main", tronvel::logging::Level::Error,
                                           QStringLiteral("e")),
             QStringLiteral("2026-03-14 15:30:05,042 - main - ERROR - e"));
}

void TestStartup::export_availability_from_the_library_data() {
    QTest::addColumn<QString>("library");  // "": searched as the system would
    QTest::addColumn<bool>("available");
    QTest::newRow("installed") << QString() << true;
#ifdef TRONVEL_XLSXWRITER_FILE
    QTest::newRow("lacking a styling function") << QStringLiteral(TRONVEL_PARTIAL_WRITER) << false;
    QTest::newRow("not there") << QStringLiteral("нет/" TRONVEL_XLSXWRITER_FILE) << false;
#endif
}

// The flag comes from the library's file, not from the build alone; a
// writer that could not style its cells counts as missing.
void TestStartup::export_availability_from_the_library() {
#ifndef TRONVEL_XLSXWRITER_FILE
    QSKIP("built without the spreadsheet writer");
#else
    QFETCH(QString, library);
    QFETCH(bool, available);
    test_support::TempHome home;
    test_support::LogCapture log;
    tronvel::xlsx::use_library(library);
    tronvel::fix_excel_availability();
    const bool got = tronvel::EXCEL_AVAILABLE;
    tronvel::xlsx::use_library(QString());
    tronvel::fix_excel_availability();
    QCOMPARE(got, available);
    const QString warning = QStringLiteral(
        "main - WARNING - libxlsxwriter не установлен. Экспорт в Excel будет недоступен.");
    QCOMPARE(log.messages().count(warning), available ? 0 : 1);
#endif
}

void TestStartup::start_up_lines_in_order_data() {
    QTest::addColumn<bool>("writer");
    QTest::newRow("writer present") << true;
    QTest::newRow("writer missing") << false;
}

void TestStartup::start_up_lines_in_order() {
    QFETCH(bool, writer);
    test_support::TempHome home;
    QTemporaryDir modules;
    test_support::LogCapture log;

    // Start-up routes Qt's messages into the log; the test framework gets
    // them back afterwards.
    const QtMessageHandler framework = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(framework);
    tronvel::start_logging();
    tronvel::fix_excel_availability(writer);
    QCOMPARE(tronvel::EXCEL_AVAILABLE, writer);
    { MainWindow window(modules.path()); }
    tronvel::logging::shutdown();
    qInstallMessageHandler(framework);
    tronvel::fix_excel_availability();

    const QString root = QDir::toNativeSeparators(home.root());
    const auto sub = [&](const char* name) {
        return QDir::toNativeSeparators(root + QLatin1Char('/') + QLatin1String(name));
    };
    QStringList expected = {
        QStringLiteral("main - INFO - Логи будут сохраняться в: ") + sub("logs"),
        QStringLiteral("module_manager - INFO - ModuleManager инициализирован"),
    };
    if (!writer)
        expected << QStringLiteral(
            "main - WARNING - libxlsxwriter не установлен. Экспорт в Excel "
            "будет недоступен.");
    for (const char* name : {"logs", "exports", "data", "temp"})
        expected << QStringLiteral("main - INFO - Папка пользователя создана: ") + sub(name);
    expected << QStringLiteral("main - INFO - Поиск модулей будет в: ") +
                    tronvel::default_modules_folder() +
                    QStringLiteral(" (папка должна существовать)");
    expected << QStringLiteral("main - INFO - Файлы пользователя сохраняются в: ") + sub("data");

    const QStringList got = log.messages();
    QVERIFY2(got.size() >= expected.size(), qPrintable(got.join('\n')));
    for (int i = 0; i < expected.size(); ++i) QCOMPARE(got.at(i), expected.at(i));
    // The module manager's lines follow the store's, and the last line is the
    // window's own.
    const int manager_line = got.indexOf(
        QRegularExpression(QStringLiteral("^module_manager - INFO - Путь к модулям: .*")));
    const int counts_line =
        got.indexOf(QRegularExpression(QStringLiteral("^main - INFO - Загружено избранного: .*")));
    QVERIFY(counts_line > 0);
    QVERIFY(manager_line > counts_line);
    QCOMPARE(got.last(), QStringLiteral("main - INFO - Программа запущена"));
    QCOMPARE(got.count(QStringLiteral("module_manager - INFO - ModuleManager инициализирован")), 1);

    // Every line carries the time stamp layout in front.
    const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - )"));
    for (const QString& line : log.lines())
        QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));

    // The same lines went to the log file.
    const QString file_text = read_text(QDir(root).filePath(QStringLiteral("logs/tronvel.log")));
    for (const QString& line : log.lines()) QVERIFY(file_text.contains(line));
}

void TestStartup::ensure_directories_under_empty_home() {
    test_support::TempHome home;
    QVERIFY(!QDir(home.path() + QStringLiteral("/Documents")).exists());
    // The test's home decides, not HOME (which Windows ignores anyway).
    QTemporaryDir decoy;
    const QByteArray old_home = qgetenv("HOME");
    qputenv("HOME", decoy.path().toUtf8());
    test_support::LogCapture log;
    const QString root = ensure_directories();
    qputenv("HOME", old_home);
    QCOMPARE(root, QDir::toNativeSeparators(home.root()));
    QVERIFY(!QDir(decoy.path() + QStringLiteral("/Documents")).exists());
    for (const char* name : {"logs", "exports", "data", "temp"})
        QVERIFY2(QDir(root + QLatin1Char('/') + QLatin1String(name)).exists(), name);
    QCOMPARE(log.messages().size(), 5);

    // With every folder there, the same five lines again.
    log.clear();
    QCOMPARE(ensure_directories(), root);
    QCOMPARE(log.messages().size(), 5);
    QVERIFY(log.messages().at(0).endsWith(QDir::separator() + QStringLiteral("logs")));
    QVERIFY(log.messages().at(3).endsWith(QDir::separator() + QStringLiteral("temp")));
}

void TestStartup::program_appends_its_log() {
    test_support::TempHome home;
    const QString first = run_program_once(home.path());
    QVERIFY2(first.contains(QStringLiteral(" - main - INFO - Программа запущена")),
             qPrintable(first));
    const QString log_path = home.root() + QStringLiteral("/logs/tronvel.log");
    const QString after_first = read_text(log_path);
    QVERIFY(after_first.contains(QStringLiteral("Логи будут сохраняться в: ")));

    // The plug-in folder line names `modules` beside the executable although
    // the program ran in another working folder.
    // A cross-built test knows the build folder without a drive letter.
    const QString modules =
        QFileInfo(QStringLiteral(TRONVEL_BINARY_DIR "/modules")).absoluteFilePath();
    QVERIFY2(first.contains(QStringLiteral("Поиск модулей будет в: ") +
                            QDir::toNativeSeparators(modules) +
                            QStringLiteral(" (папка должна существовать)")),
             qPrintable(first));

    run_program_once(home.path());
    const QString after_second = read_text(log_path);
    QVERIFY(after_second.startsWith(after_first));
    QCOMPARE(after_second.count(QStringLiteral("Программа запущена")), 2);
}

namespace {

// Routes Qt's messages into the log while it lives, then gives them back to
// the test framework's own handler.
class QtMessagesRouted {
public:
    QtMessagesRouted() : framework_(qInstallMessageHandler(nullptr)) {
        qInstallMessageHandler(framework_);
        tronvel::logging::route_qt_messages();
    }
    ~QtMessagesRouted() { qInstallMessageHandler(framework_); }

private:
    QtMessageHandler framework_;
};

Q_LOGGING_CATEGORY(plugin_category, "tronvel.plugin")

}  // namespace

void TestStartup::qt_messages_reach_the_log_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");  // empty: not in the log
    QTest::newRow("warning") << "warning"
                             << "main - WARNING - нет шрифта";
    QTest::newRow("critical") << "critical"
                              << "main - ERROR - нет шрифта";
    QTest::newRow("info") << "info"
                          << "main - INFO - нет шрифта";
    QTest::newRow("debug stays out") << "debug"
                                     << "";
    QTest::newRow("category named") << "category"
                                    << "main - WARNING - tronvel.plugin: нет шрифта";
}

void TestStartup::qt_messages_reach_the_log() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    test_support::TempHome home;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tronvel.log"));
    QVERIFY(tronvel::logging::configure(file));
    test_support::LogCapture log;
    {
        QtMessagesRouted routed;
        const char* text = "нет шрифта";
        if (kind == QLatin1String("warning")) qWarning("%s", text);
        if (kind == QLatin1String("critical")) qCritical("%s", text);
        if (kind == QLatin1String("info")) qInfo("%s", text);
        if (kind == QLatin1String("debug")) qDebug("%s", text);
        if (kind == QLatin1String("category")) qCWarning(plugin_category, "%s", text);
    }
    tronvel::logging::shutdown();
    if (expected.isEmpty()) {
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
        return;
    }
    QCOMPARE(log.messages(), QStringList{expected});
    QVERIFY(read_text(file).contains(log.lines().first()));
}

// A sink that makes Qt warn while a line is being written: the inner
// warning must not come back into the writer (which holds its lock).
void TestStartup::qt_message_from_a_sink_does_not_loop() {
    test_support::LogCapture log;
    int calls = 0;
    const int handle = tronvel::logging::add_sink([&calls](const QString&) {
        ++calls;
        qWarning("из приёмника");
    });
    {
        QtMessagesRouted routed;
        qWarning("снаружи");
    }
    tronvel::logging::remove_sink(handle);
    QCOMPARE(calls, 1);
    QCOMPARE(log.messages(), QStringList{QStringLiteral("main - WARNING - снаружи")});
}

// Qt's own warning in the real program: an unknown style on the command line.
void TestStartup::program_logs_qt_warnings() {
    test_support::TempHome home;
    const QString err =
        run_program_once(home.path(), QByteArrayLiteral("Программа запущена"),
                         {QStringLiteral("-style"), QStringLiteral("no-such-style")});
    QVERIFY2(err.contains(QStringLiteral("Программа запущена")), qPrintable(err));
    const QString log = read_text(home.root() + QStringLiteral("/logs/tronvel.log"));
    QVERIFY2(
        log.contains(QStringLiteral(" - main - WARNING - QApplication: invalid style override")),
        qPrintable(log));
}

void TestStartup::qt_texts_in_russian_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("text");
    QTest::newRow("Yes") << "yes"
                         << "&Да";
    QTest::newRow("No") << "no"
                        << "&Нет";
    QTest::newRow("OK") << "ok"
                        << "OK";  // Qt's Russian keeps it
    QTest::newRow("save dialog's button") << "save"
                                          << "&Сохранить";
    QTest::newRow("save dialog's file name") << "file name"
                                             << "&Имя файла:";
}

// Qt's standard buttons and the file dialog speak Russian once the
// program's start-up has loaded Qt's translations.
void TestStartup::qt_texts_in_russian() {
    QFETCH(QString, where);
    QFETCH(QString, text);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    QVERIFY(tronvel::load_qt_translations(*app));
    QString shown;
    if (where == QLatin1String("yes") || where == QLatin1String("no") ||
        where == QLatin1String("ok")) {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
        const auto button = where == QLatin1String("yes")  ? QMessageBox::Yes
                            : where == QLatin1String("no") ? QMessageBox::No
                                                           : QMessageBox::Ok;
        shown = box.button(button)->text();
    } else {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (where == QLatin1String("save")) {
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            shown = buttons->button(QDialogButtonBox::Save)->text();
        } else {
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
            QVERIFY(label);
            shown = label->text();
        }
    }
    for (QTranslator* t : app->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QCOMPARE(shown, text);
}

void TestStartup::log_path_not_a_regular_file_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to a device") << "device link";
}

// Whatever stands at the log path, the program starts and logs to standard
// error alone, with an ERROR line that names the path.
void TestStartup::log_path_not_a_regular_file() {
    QFETCH(QString, kind);
    test_support::TempHome home;
    const QString logs = home.root() + QStringLiteral("/logs");
    const QString path = logs + QStringLiteral("/tronvel.log");
    QVERIFY(QDir().mkpath(logs));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
#ifdef Q_OS_WIN
        QSKIP("Windows has no named pipes or device links in the file system");
#else
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
#endif
    }
    const QString err = run_program_once(home.path());
    QVERIFY2(err.contains(QStringLiteral(" - main - ERROR - Не удалось открыть файл журнала ") +
                          QDir::toNativeSeparators(path)),
             qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Программа запущена")), qPrintable(err));
    QVERIFY(err.contains(QStringLiteral("Логи будут сохраняться в: ")));
}

void TestStartup::no_user_folders_is_reported() {
    // A home that is a plain file: no folder can be made under it.
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home-is-a-file"));
    QFile file(home);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString err = run_program_once(home, QByteArrayLiteral("Не удалось запустить программу"));
    QVERIFY2(err.contains(QStringLiteral("Не удалось создать папку журнала")), qPrintable(err));
    QVERIFY(err.contains(QStringLiteral(" - main - ERROR - Не удалось запустить программу: ")));
    QVERIFY(!err.contains(QStringLiteral("Программа запущена")));
    // A folder that could not be made is not reported as made.
    QVERIFY(err.contains(QStringLiteral(" - main - ERROR - Не удалось создать папку: ")));
    QVERIFY(!err.contains(QStringLiteral("Папка пользователя создана: ")));
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
