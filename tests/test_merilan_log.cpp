/*
 * Checks ConversionLog, the saved list of recent conversions, against real files in temporary
 * folders. Several tests add entries through one log object and read the path with a second one,
 * so that what is verified came from the disk and not from memory. They cover the length limit,
 * damaged and odd content, paths that are a pipe or a symbolic link, and a full disk. Slots that
 * touch the disk make their own folder, so no file carries over from one to the next.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "conversion_log.h"
#include "support/tmpfs_mount.h"

namespace {

// All fields follow from i: entry(2) is «Песок 2» with 2 m³, 2.88 t and the time 10:02. The minute
// is padded to two digits, so i has to stay below 60 to read as a time.
LoggedConversion entry(int i) {
    return {QStringLiteral("Песок %1").arg(i),
            QStringLiteral("кубы → тонны"),
            double(i),
            i * 1.44,
            1.44,
            QStringLiteral("21.12.2026 10:%1").arg(i, 2, 10, QLatin1Char('0'))};
}

QStringList set_aside(const QDir& dir) {
    return dir.entryList({QStringLiteral("*.broken-*")}, QDir::Files);
}

}  // namespace

class TestMerilanLog : public QObject {
    Q_OBJECT

private slots:
    void keeps_the_last_ten_between_runs() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/merilan_history.json"));
        {
            ConversionLog log(path);  // the folder does not exist yet
            for (int i = 1; i <= 12; ++i) log.add(entry(i));
            QVERIFY2(log.problem().isEmpty(), qPrintable(log.problem()));
        }
        // The first log is already destroyed, so this one knows only what the file holds.
        const ConversionLog again(path);
        QCOMPARE(int(again.entries().size()), ConversionLog::kLimit);
        // Newest first: of the entries 1 to 12 the log keeps 12 down to 3.
        QCOMPARE(again.entries().front().material, QStringLiteral("Песок 12"));
        QCOMPARE(again.entries().back().material, QStringLiteral("Песок 3"));
        // QCOMPARE compares doubles approximately, so a difference in the last digit after the
        // trip through the file would still pass.
        QCOMPARE(again.entries().front().mass, 12 * 1.44);
        QCOMPARE(again.entries().front().date, QStringLiteral("21.12.2026 10:12"));
    }

    void broken_file_is_set_aside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << QByteArray("[{\"material\": \"Песок\", \"vol");
        QTest::newRow("not a list") << QByteArray("{\"material\": \"Песок\"}");
        QTest::newRow("not JSON") << QByteArray("\xff\xfe garbage");
        // Under the size limit, yet its copy once recursed until the stack
        // ran out and took the shell with it.
        QTest::newRow("nested 200,000 deep") << QByteArray(200000, '[') + QByteArray(200000, ']');
        // The outer list is shallow here and only one value is nested, 102 levels in total, so a
        // look at the top level alone would not notice it.
        QTest::newRow("deep inside an entry")
            << "[{\"material\": " + QByteArray(100, '[') + QByteArray(100, ']') + "}]";
    }
    void broken_file_is_set_aside() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("merilan_history.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ConversionLog log(path);
        QVERIFY(log.entries().empty());
        QVERIFY(log.problem().contains(QStringLiteral("отложен")));
        const QStringList aside = set_aside(QDir(dir.path()));
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.front()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);  // what the user had is still there
        log.add(entry(1));
        // A fresh object finds one entry at the original path, so saving works again after the
        // damaged file was moved away.
        QCOMPARE(ConversionLog(path).entries().size(), size_t(1));
    }

    void odd_entries_read_as_far_as_they_go() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("merilan_history.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Wrong types cost single fields, not the file: 5 is no text, so the material is empty;
        // [10] is no number, so the volume is 0; the text "14.7" still reads as 14.7. The bare 3
        // is no entry and is dropped, leaving 2.
        f.write(R"([{"material": 5, "volume": [10], "mass": "14.7"}, 3, {"material": "Керамзит"}])");
        f.close();
        const ConversionLog log(path);
        QCOMPARE(int(log.entries().size()), 2);
        QCOMPARE(log.entries()[0].material, QString());
        QCOMPARE(log.entries()[0].volume, 0.0);
        QCOMPARE(log.entries()[0].mass, 14.7);
        QCOMPARE(log.entries()[1].material, QStringLiteral("Керамзит"));
        QVERIFY(set_aside(QDir(dir.path())).isEmpty());
    }

    void a_pipe_is_neither_read_nor_replaced() {
#ifdef Q_OS_WIN
        QSKIP("Windows has no named pipes in the file system");
#else
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("merilan_history.json"));
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        ConversionLog log(path);  // would block forever if it opened the pipe
        QVERIFY(!log.problem().isEmpty());
        log.add(entry(1));
        struct stat st {};
        QVERIFY(stat(QFile::encodeName(path).constData(), &st) == 0);
        // Renaming a new file over the path would have replaced the pipe by an ordinary file.
        QVERIFY(S_ISFIFO(st.st_mode));
#endif
    }

    void a_link_saves_into_its_target_data() {
        QTest::addColumn<bool>("chained");
        QTest::newRow("one link") << false;
        QTest::newRow("a link to a link") << true;
    }
    void a_link_saves_into_its_target() {
        QFETCH(bool, chained);
#ifdef Q_OS_WIN
        // A symbolic link needs a privilege there (and Wine makes none).
        QSKIP("symbolic links cannot be made here (QFile::link makes a shortcut)");
#endif
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere.json"));
        const QString link = dir.filePath(QStringLiteral("merilan_history.json"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Broken on purpose, so that loading through the link has something to set aside.
        f.write("[}");
        f.close();
        if (chained) {
            const QString middle = dir.filePath(QStringLiteral("middle.json"));
            QVERIFY(QFile::link(target, middle));
            QVERIFY(QFile::link(middle, link));
        } else {
            QVERIFY(QFile::link(target, link));
        }
        ConversionLog log(link);
        // The broken target is set aside, not the link.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(set_aside(QDir(dir.path())).size(), 1);
        QVERIFY(set_aside(QDir(dir.path())).front().startsWith(QStringLiteral("elsewhere.json")));
        log.add(entry(2));
        QVERIFY(QFileInfo(link).isSymLink());
        // Opened by the target's own name, so the entry must have been written there.
        QCOMPARE(ConversionLog(target).entries().front().material, QStringLiteral("Песок 2"));
    }

    // A full disk leaves the last conversions as they were (the file was once
    // emptied) and the window is told.
    void full_disk_keeps_the_file() {
        QTemporaryDir dir;
        // Declared after dir and so destroyed before it, while the folder it is mounted on still
        // exists.
        test_support::TmpfsMount disk(dir.path(), 64);
        if (!disk.ok()) QSKIP("cannot mount a tmpfs here (needs root)");
        const QString path = dir.filePath(QStringLiteral("merilan_history.json"));
        ConversionLog log(path);
        log.add(entry(1));
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray kept = before.readAll();
        QFile filler(dir.filePath(QStringLiteral("filler")));
        // Unbuffered, so that write() itself comes up short when the disk is full, which ends the
        // loop below.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (filler.write(QByteArray(4096, 'x')) == 4096) {
        }
        log.add(entry(2));
        QVERIFY(log.problem().startsWith(QStringLiteral("Не удалось сохранить историю: ")));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), kept);
        QCOMPARE(ConversionLog(path).entries().size(), size_t(1));
    }

    void conversion_texts() {
        QCOMPARE(conversion_text(QStringLiteral("кубы → тонны"), 1250, 1837.5),
                 QString::fromUtf8("1\u00a0250,00 м³ → 1\u00a0837,50 т"));
        // The volume is passed before the mass in both directions; only the text swaps them, so 25
        // and 30 print as 30,00 т → 25,00 м³.
        QCOMPARE(conversion_text(QStringLiteral("тонны → кубы"), 25, 30),
                 QStringLiteral("30,00 т → 25,00 м³"));
    }
};

QTEST_APPLESS_MAIN(TestMerilanLog)
#include "test_merilan_log.moc"
