// A child saving the favourites in a loop is killed at random moments; the
// file must hold one whole list every time, the old one or the new one.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <chrono>
#include <random>
#include <thread>

#include "crash/save_crash_lists.h"
#include "history/json_io.h"
#include "support/test_support.h"

namespace json_io = tronvel::json_io;

class TestSaveCrash : public QObject {
    Q_OBJECT

private slots:
    void killed_while_saving() {
        test_support::TempHome home;
        const QString child = QStringLiteral(TRONVEL_BINARY_DIR "/save_crash_child");
        QVERIFY2(QFile::exists(child), qPrintable(child));
        const QByteArray short_text =
            QByteArray::fromStdString(json_io::dump_list(save_crash::short_list()));
        const QByteArray long_text =
            QByteArray::fromStdString(json_io::dump_list(save_crash::long_list()));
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
            QVERIFY(p.waitForFinished(10000));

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

            // A kill mid-save leaves the temporary file behind; clear it so
            // the rounds don't fill the disk.
            for (const QString& name :
                 QDir(home.data()).entryList({QStringLiteral("favorites.json.*")}, QDir::Files)) {
                ++leftovers;
                QFile::remove(home.data() + QLatin1Char('/') + name);
            }
        }
        qInfo("short list %d times, long list %d times, %d temporary files left by kills",
              saw_short, saw_long, leftovers);
        // Kills landed in both phases of the loop.
        QVERIFY(saw_short > 0 && saw_long > 0);
    }
};

QTEST_GUILESS_MAIN(TestSaveCrash)
#include "test_save_crash.moc"
