// A save that fails reaches the user as a status-bar line, never a box.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "shell/main_window.h"
#include "store/history_manager.h"
#include "support/test_support.h"

class TestSaveWarning : public QObject {
    Q_OBJECT

private slots:
    void status_line_data() {
        QTest::addColumn<bool>("favourite");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("favourites")
            << true
            << QStringLiteral("⚠️ Не удалось сохранить избранное: ");
        QTest::newRow("history")
            << false
            << QStringLiteral("⚠️ Не удалось сохранить историю: ");
    }
    void status_line() {
        QFETCH(bool, favourite);
        QFETCH(QString, prefix);
        test_support::TempHome home;
        QTemporaryDir modules;
        MainWindow w(modules.path());
#ifdef Q_OS_WIN
        // The window's lock file keeps the data folder in place on Windows.
        // A list file that another program holds open (without sharing its
        // deletion) cannot be replaced there: no save can happen now.
        QFile blocker(home.data() + (favourite ? QStringLiteral("/favorites.json")
                                               : QStringLiteral("/recent_calculations.json")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
#else
        // A file where the data folder was: no save can happen now.
        QVERIFY(QDir(home.data()).removeRecursively());
        {
            QFile blocker(home.data());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
#endif
        auto record = tronvel::make_record(tronvel::Json::object({{"id", "1"}, {"params", 1}}));
        if (favourite)
            QVERIFY(w.history_manager->add_to_favorites(record));
        else
            w.history_manager->add_to_history(record);
        const QString shown = w.status_bar->currentMessage();
        QVERIFY2(shown.startsWith(prefix) && shown.size() > prefix.size(), qPrintable(shown));
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestSaveWarning)
#include "test_save_warning.moc"
