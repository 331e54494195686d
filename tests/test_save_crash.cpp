// A child saving the favourites in a loop is killed at random moments; the
// file must hold one whole list every time, the old one or the new one.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "base/settings.h"
#include "crash/save_crash_lists.h"
#include "store/history_manager.h"
#include "store/json_io.h"
#include "store/workbook_check.h"
#include "support/host_program.h"
#include "support/test_support.h"

namespace json_io = tronvel::json_io;

namespace {

// A killed child, waited for through the event loop: waitForFinished() frees
// the child's exit notifier at once, and under Wine the thread pool may still
// be in that notifier's wait callback, which now and then crashed the test.
bool ended(QProcess& p) {
    return QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 10000);
}

// The line ends the store writes: the platform's own.
#ifdef Q_OS_WIN
const char* const kLineEnd = "\r\n";
#else
const char* const kLineEnd = "\n";
#endif

// Names in a folder, hidden ones too.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Sheet names and row counts as openpyxl reads them, "name rows|" each.
QString read_with_openpyxl(const QString& path) {
    const host_program::Run python = host_program::python(
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\n"
                        "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                        "sys.stdout.buffer.write(''.join('%s %d|' % (ws.title, "
                        "sum(1 for _ in ws.rows)) for ws in wb.worksheets)"
                        ".encode('utf-8'))\n"),
         host_program::path(path)});
    if (!python.ok()) return QStringLiteral("openpyxl failed: ") + python.failure();
    return QString::fromUtf8(python.out);
}

}  // namespace

class TestSaveCrash : public QObject {
    Q_OBJECT

private slots:
    void killed_while_saving() {
        test_support::TempHome home;
        const QString child = QStringLiteral(SAVE_CRASH_CHILD);
        QVERIFY2(QFile::exists(child), qPrintable(child));
        const QByteArray short_text =
            QByteArray::fromStdString(json_io::dump_list(save_crash::short_list(), kLineEnd));
        const QByteArray long_text =
            QByteArray::fromStdString(json_io::dump_list(save_crash::long_list(), kLineEnd));
        const QString path = home.data() + QStringLiteral("/favorites.json");

        std::mt19937 rng(20260314);
        std::uniform_int_distribution<int> delay_us(0, 30000);
        int saw_short = 0, saw_long = 0, leftovers = 0;
        for (int round = 0; round < 200; ++round) {
            QProcess p;
            p.setStandardErrorFile(QProcess::nullDevice());
            p.start(child, QStringList{home.path()});
            QVERIFY(p.waitForStarted());
            while (!p.canReadLine())
                QVERIFY2(p.waitForReadyRead(10000), "the child never got ready");
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
            p.kill();
            QVERIFY(ended(p));

            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            const json_io::ParseResult parsed = json_io::parse(bytes);
            QVERIFY2(parsed.value,
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(parsed.error)));
            if (bytes == short_text)
                ++saw_short;
            else if (bytes == long_text)
                ++saw_long;
            else
                QFAIL(qPrintable(QStringLiteral("round %1: neither list (%2 bytes)")
                                     .arg(round)
                                     .arg(bytes.size())));

            // A kill mid-save leaves its temporary file behind, and the next
            // save clears it: never more than the last kill's is there.
            const QStringList names = entries(home.data());
            QVERIFY2(names.size() <= 2, qPrintable(names.join(QLatin1Char(' '))));
            if (names.size() == 2) ++leftovers;
        }
        qInfo("short list %d times, long list %d times, %d temporary files left by kills",
              saw_short, saw_long, leftovers);
        // Kills landed in both phases of the loop.
        QVERIFY(saw_short > 0 && saw_long > 0);
    }

    // A child exporting 10,000 favourites is killed at random moments: the
    // path holds the old workbook, the one with the history sheet alone or
    // the complete one, always whole, and the next export clears what the
    // killed one left.
    void killed_while_exporting() {
        if (!tronvel::spreadsheet_writer_built_in()) QSKIP("built without the spreadsheet writer");
        tronvel::EXCEL_AVAILABLE = true;
        test_support::TempHome home;
        const QString child = QStringLiteral(EXPORT_CRASH_CHILD);
        QVERIFY2(QFile::exists(child), qPrintable(child));
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("книга.xlsx"));
        const QString history = QStringLiteral("История расчётов");
        const QString favourites = QStringLiteral("Избранное");
        const std::vector<tronvel::ExpectedSheet> states[3] = {
            {{history, 4}, {favourites, 3}}, {{history, 51}}, {{history, 51}, {favourites, 10001}}};
        const char* const names[3] = {"old", "history only", "complete"};

        // The old workbook, which every round puts back by a whole export.
        HistoryManager small;
        small.history = save_crash::make_list(3, "старый");
        small.favorites = save_crash::make_list(2, "старый");

        // How long the child's export takes, to spread the kills over it.
        qint64 export_us = 0;
        {
            HistoryManager big;
            big.history = save_crash::make_list(50, "история");
            big.favorites = save_crash::make_list(10000, "избранное");
            QElapsedTimer timer;
            timer.start();
            big.export_to_excel(out.filePath(QStringLiteral("calibration.xlsx")));
            export_us = timer.nsecsElapsed() / 1000;
            QFile::remove(out.filePath(QStringLiteral("calibration.xlsx")));
        }
        small.export_to_excel(path);

        std::mt19937 rng(20260314);
        int seen[3] = {0, 0, 0};
        int leftovers = 0;
        // The kill delays that found the old workbook and the complete one,
        // for the rounds that look between them.
        qint64 last_old = 0;
        qint64 first_complete = export_us * 3 / 2;
        int round = 0;
        const auto kill_after = [&](qint64 delay) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(child, {path, home.path()});
            QVERIFY(p.waitForStarted());
            while (!p.canReadLine())
                QVERIFY2(p.waitForReadyRead(10000), "the child never got ready");
            // The delay counts from the export's start, not from our reading
            // of "ready", which under Wine comes late enough to miss the
            // first, short write.
            p.write("go\n");
            QVERIFY(p.waitForBytesWritten(10000));
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            p.kill();
            QVERIFY(ended(p));
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);  // it never stopped by itself

            int state = -1;
            QStringList why;
            for (int s = 0; s < 3 && state < 0; ++s) {
                const QString wrong = tronvel::check_workbook(path, states[s]);
                if (wrong.isEmpty())
                    state = s;
                else
                    why << QString::fromLatin1(names[s]) + QStringLiteral(": ") + wrong;
            }
            if (state < 0)
                QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(why.join("; "))));
            ++seen[state];
            if (state == 0) last_old = std::max(last_old, delay);
            if (state == 2) first_complete = std::min(first_complete, delay);
            if (round % 25 == 0) {
                const QString read = read_with_openpyxl(path);
                const QString expected =
                    state == 0 ? QStringLiteral("История расчётов 4|Избранное 3|")
                    : state == 1 ? QStringLiteral("История расчётов 51|")
                                 : QStringLiteral("История расчётов 51|Избранное 10001|");
                QCOMPARE(read, expected);
            }

            if (entries(out.path()).size() > 1) ++leftovers;
            small.export_to_excel(path);
            QCOMPARE(entries(out.path()).join(QLatin1Char(' ')), QStringLiteral("книга.xlsx"));
        };
        for (; round < 100; ++round) {
            // Every third kill early, where the first write is short; the
            // others over the whole export and a little after it.
            const qint64 span = round % 3 == 0 ? export_us / 10 : export_us * 3 / 2;
            kill_after(std::uniform_int_distribution<qint64>(0, span)(rng));
            if (QTest::currentTestFailed()) return;
        }
        // On a loaded machine the child's export may run slower than the
        // calibration did, and a short state be missed: look between the
        // delays that found the states on either side of it.
        for (; round < 200 && !(seen[0] && seen[1] && seen[2]); ++round) {
            const qint64 from = seen[0] ? last_old : 0;
            const qint64 to = std::max(from, seen[2] ? first_complete : export_us * 3);
            kill_after(std::uniform_int_distribution<qint64>(from, to)(rng));
            if (QTest::currentTestFailed()) return;
        }
        qInfo(
            "old workbook %d times, history sheet alone %d times, complete %d times in %d "
            "rounds; %d kills left temporary files",
            seen[0], seen[1], seen[2], round, leftovers);
        QVERIFY(seen[0] > 0 && seen[1] > 0 && seen[2] > 0);
    }
};

QTEST_GUILESS_MAIN(TestSaveCrash)
#include "test_save_crash.moc"
