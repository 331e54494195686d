// The spreadsheet writer's loader: what it finds without loading anything,
// and what loading then gives.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef TRONVEL_XLSXWRITER_FILE
#include <tronvel/spreadsheet_writer.h>
#endif

// Checks that the verdict probe() gives on a spreadsheet library agrees with what load() then does
// with the same file. use_library() sets a choice that outlives the call, and the later calls work
// from it, so the tests choose a file first, then probe, then load. One test runs this over a
// table of usable and unusable files; the other deletes the file between the probe and the load.
class TestSpreadsheetWriter : public QObject {
    Q_OBJECT

private slots:
    void init() {
#ifndef TRONVEL_XLSXWRITER_FILE
        QSKIP("built without the spreadsheet writer");
#endif
    }
#ifdef TRONVEL_XLSXWRITER_FILE
    // QtTest runs this after each data row, even when a failed check returned early, so a path
    // into a deleted temporary folder does not carry over to the next row.
    void cleanup() {
        tronvel::xlsx::use_library(QString());
    }

    void probe_then_load_data() {
        QTest::addColumn<QString>("file");  // "": searched as the system would
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("why");
        QTest::newRow("installed") << QString() << true << QString();
        QTest::newRow("one styling function missing")
            << QStringLiteral(TRONVEL_PARTIAL_WRITER) << false
            << QStringLiteral("нет функции format_set_align");
        QTest::newRow("one styling function missing, old hash table")
            << QStringLiteral(TRONVEL_PARTIAL_WRITER_SYSV) << false
            << QStringLiteral("нет функции format_set_align");
        QTest::newRow("no such file") << QStringLiteral("gone/" TRONVEL_XLSXWRITER_FILE) << false
                                      << QStringLiteral("не найден");
        QTest::newRow("not a library") << QStringLiteral("text") << false
#ifdef Q_OS_WIN
                                       << QStringLiteral("не библиотека Windows");
#else
                                       << QStringLiteral("не библиотека ELF");
#endif
    }
    void probe_then_load() {
        QFETCH(QString, file);
        QFETCH(bool, usable);
        QFETCH(QString, why);
        QTemporaryDir dir;
        // "text" and the "gone/" prefix are markers, turned here into paths inside this row's own
        // folder; other values go to use_library() unchanged.
        if (file == QLatin1String("text")) {
            file = dir.filePath(QStringLiteral(TRONVEL_XLSXWRITER_FILE));
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            // The file exists and has content, so the refusal must come from what is in it, not
            // from a missing or empty file.
            text.write(QByteArray(4096, 'x'));
        } else if (file.startsWith(QLatin1String("gone/"))) {
            // The "gone" subfolder is never created, so nothing can exist at this path.
            file = dir.filePath(file);
        }
        tronvel::xlsx::use_library(file);

        QString probed;
        QCOMPARE(tronvel::xlsx::probe(&probed), usable);
        QVERIFY2(why.isEmpty() ? probed.isEmpty() : probed.contains(why), qPrintable(probed));
        // In the "installed" row the choice was empty, so library_file() has to return the path
        // that the search found.
        if (usable) QVERIFY(QFile::exists(tronvel::xlsx::library_file()));

        QString loaded;
        const tronvel::xlsx::Functions* f = tronvel::xlsx::load(&loaded);
        QCOMPARE(f != nullptr, usable);
        if (!f) {
            QCOMPARE(loaded, probed);
            return;
        }
// #name puts the function's name into the failure text, which shows which pointer stayed null.
#define TRONVEL_CHECK_RESOLVED(name) QVERIFY2(f->name, #name);
        TRONVEL_XLSX_FUNCTIONS(TRONVEL_CHECK_RESOLVED)
#undef TRONVEL_CHECK_RESOLVED
        // The functions are the library's own: its error texts come back.
        QVERIFY(!QString::fromUtf8(f->lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE)).isEmpty());
        // A second load must return the same table, and the reason pointer may be null.
        QCOMPARE(tronvel::xlsx::load(nullptr), f);
    }

    // Found at start, gone by the first export (uninstalled meanwhile): the
    // load fails and says why, it does not crash.
    void library_removed_after_the_probe() {
        const QString installed = tronvel::xlsx::library_file();
        QVERIFY2(!installed.isEmpty(), "the test needs the installed writer");
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral(TRONVEL_XLSXWRITER_FILE));
        QVERIFY(QFile::copy(installed, copy));
        tronvel::xlsx::use_library(copy);
        QVERIFY(tronvel::xlsx::probe());
        // Windows refuses to delete a loaded library, so there this step also requires that
        // probe() left the copy unloaded.
        QVERIFY(QFile::remove(copy));
        QString why;
        QCOMPARE(tronvel::xlsx::load(&why), nullptr);
        QVERIFY(!why.isEmpty());
    }
#endif
};

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestSpreadsheetWriter)
#include "test_spreadsheet_writer.moc"
