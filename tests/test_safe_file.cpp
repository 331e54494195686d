// The one way files are written: what stands at the path, full disks, long
// names, failed checks and leftovers of killed writers.
#include <tronvel/safe_file.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#if defined(Q_OS_UNIX)
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/tmpfs_mount.h"

using tronvel::SafeFile;

namespace {

// Exercises SafeFile on real files in temporary folders. A test lays out a folder, with put where
// a file must already stand, calls one of the reading, writing or set-aside methods, and then
// compares both the bytes at the path and the list of names in the folder, so that a forgotten
// temporary file shows up as an extra name. The cases that need pipes, locks or mounts are
// compiled only where the system has them. A failed check inside put or fill marks the test as
// failed but returns only from that helper, so the calling test runs on.
void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty file, so the tests compare
// against contents that are not empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Hidden is needed to see temporary files whose names begin with a dot, and System to see pipes
// and dangling links. QDir sorts by name by default, so the result can be compared with a list in
// fixed order.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

#if defined(Q_OS_LINUX)
// Fills what is left of the file system under `folder`.
void fill(const QString& folder) {
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    // Without a buffer each write goes straight to the file system, so the lack of space shows in
    // the count returned at once.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    // Ends at the first block that is not taken whole. The filler file stays, since removing it
    // would free the space again.
    while (filler.write(block) == block.size()) {
    }
    filler.close();
}
#endif

// A fixed moment, so that the names made by set_aside are known beforehand: it gives the suffix
// 20260314-153005.
const QDateTime kWhen(QDate(2026, 3, 14), QTime(15, 30, 5));

// QFile::link makes a shell shortcut on Windows, a regular file to all but
// the Explorer; a symbolic link there needs a privilege (and Wine makes none).
const char kNoLinks[] = "symbolic links cannot be made here (QFile::link makes a shortcut)";

}  // namespace

class TestSafeFile : public QObject {
    Q_OBJECT

private slots:
    void writes_and_reads_back() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.json"));
        put(path, "old");
        // The replacement keeps what the old file allowed (on Windows, its
        // attributes stand for the bits).
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        // Read back instead of reusing the flags just set, because the system may report more of
        // them than were asked for.
        const QFile::Permissions allowed = QFile::permissions(path);
        SafeFile file(path);
        QString why;
        QVERIFY2(file.write("new contents", &why), qPrintable(why));
        QCOMPARE(contents(path), QByteArray("new contents"));
        QCOMPARE(QFile::permissions(path), allowed);
        QByteArray bytes;
        QCOMPARE(file.read(1024, &bytes, &why), SafeFile::Read::Ok);
        QCOMPARE(bytes, QByteArray("new contents"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("list.json")});

        // In pieces, as a long list is written.
        QVERIFY2(file.write_stream(
                     [](SafeFile::Out& out, QString*) {
                         // Each number is followed by a comma, so the text begins with "0,1,2,"
                         // and ends with ",999,". The first refused piece ends the stream with
                         // false.
                         for (int i = 0; i < 1000; ++i)
                             if (!out.write(QByteArray::number(i) + ',')) return false;
                         return true;
                     },
                     &why),
                 qPrintable(why));
        QVERIFY(contents(path).startsWith("0,1,2,") && contents(path).endsWith(",999,"));
    }

    void missing_and_unreadable_files_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << "missing" << int(SafeFile::Read::Missing);
        // The link itself exists, but what it points to does not, and that counts as a missing
        // file, not as a failure.
        QTest::newRow("dangling link") << "dangling" << int(SafeFile::Read::Missing);
        QTest::newRow("too large") << "large" << int(SafeFile::Read::Failed);
        QTest::newRow("folder") << "folder" << int(SafeFile::Read::Failed);
#if defined(Q_OS_UNIX)
        QTest::newRow("pipe") << "fifo" << int(SafeFile::Read::Failed);
        QTest::newRow("link to a pipe") << "fifo link" << int(SafeFile::Read::Failed);
        QTest::newRow("device") << "device" << int(SafeFile::Read::Failed);
#endif
    }
    void missing_and_unreadable_files() {
        QFETCH(QString, kind);
        QFETCH(int, expected);
#if defined(Q_OS_WIN)
        if (kind == "dangling") QSKIP(kNoLinks);
#endif
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("f"));
        if (kind == "dangling") QFile::link(dir.filePath(QStringLiteral("nowhere")), path);
        // One byte over the limit of 2048 passed to read below.
        if (kind == "large") put(path, QByteArray(2049, 'x'));
        if (kind == "folder") QDir().mkdir(path);
#if defined(Q_OS_UNIX)
        // Matches both "fifo" and "fifo link": either way the pipe is made at f, and the link case
        // then moves path on to a link that points to it.
        if (kind.startsWith("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == "fifo link") {
            path = dir.filePath(QStringLiteral("link"));
            QFile::link(dir.filePath(QStringLiteral("f")), path);
        }
        // This device never reports an end, so a reader that waits for one would not return.
        if (kind == "device") path = QStringLiteral("/dev/zero");
#endif
        // Starts out filled, so that the emptiness check below proves that read clears the bytes
        // even when it returns none.
        QByteArray bytes = "stale";
        QString why;
        QCOMPARE(int(SafeFile(path).read(2048, &bytes, &why)), expected);  // and never hangs
        QVERIFY(bytes.isEmpty());
        // A missing file is an ordinary result and leaves the reason empty; a failed read has to
        // give one.
        QCOMPARE(why.isEmpty(), expected != int(SafeFile::Read::Failed));
    }

    // Whatever is not a regular file is neither replaced nor renamed: a link
    // to the user's folder leaves the folder where it was.
    void refused_targets_are_left_alone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a folder") << "folder link";
        QTest::newRow("read-only file") << "read-only";
#if defined(Q_OS_UNIX)
        QTest::newRow("pipe") << "fifo";
        QTest::newRow("link to a pipe") << "fifo link";
#endif
    }
    void refused_targets_are_left_alone() {
        QFETCH(QString, kind);
#if defined(Q_OS_WIN)
        if (kind.endsWith("link")) QSKIP(kNoLinks);
#endif
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target"));
        // For the link kinds path is a separate name pointing to target; for the others the two
        // are the same.
        const QString path = kind.endsWith("link") ? dir.filePath(QStringLiteral("f")) : target;
        if (kind == "folder link") {
            QDir().mkdir(target);
            put(target + QStringLiteral("/song.ogg"), "music");
        }
#if defined(Q_OS_UNIX)
        if (kind.startsWith("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
#endif
        if (kind == "read-only") {
            put(target, "kept");
            QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup);
        }
        if (kind.endsWith("link")) QVERIFY(QFile::link(target, path));
        // Taken after the set-up is complete, so that any rename, replacement under another name
        // or leftover temporary changes the list.
        const QStringList before = entries(dir.path());

        SafeFile file(path);
        // For a link, path() has to name what the link points to, not the link itself.
        QCOMPARE(file.path(), target);
        QString why, where;
        QVERIFY(!file.write("{}", &why));
        QVERIFY(why.contains(QDir::toNativeSeparators(target)));
        // For the read-only file the left side is already true, so set_aside is not called and
        // only the write has to be refused. For the other kinds set_aside must refuse as well and
        // leave where empty.
        QVERIFY(kind == "read-only" || !file.set_aside(kWhen, &where, &why));
        QVERIFY(where.isEmpty());
        QCOMPARE(entries(dir.path()), before);
        if (kind == "folder link")
            QCOMPARE(contents(target + QStringLiteral("/song.ogg")), QByteArray("music"));
        if (kind == "read-only") QCOMPARE(contents(target), QByteArray("kept"));
    }

    // A target another program holds open (a workbook open in a spreadsheet):
    // Windows refuses to replace it, and the write fails cleanly, the old file
    // whole, with the system's reason; elsewhere the holder keeps reading the
    // old contents and the name gets the new.
    void target_held_open() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        put(path, "old");
        QFile held(path);
        QVERIFY(held.open(QIODevice::ReadOnly));
        SafeFile file(path);
        QString why;
        const bool ok = file.write("new", &why);
#if defined(Q_OS_WIN)
        QVERIFY(!ok);
        QVERIFY2(why.startsWith(QStringLiteral("не удалось заменить ") +
                                QDir::toNativeSeparators(path) + QStringLiteral(": ")),
                 qPrintable(why));
        QVERIFY2(!file.reason().isEmpty(), qPrintable(why));
        QCOMPARE(contents(path), QByteArray("old"));
#else
        QVERIFY2(ok, qPrintable(why));
        // The open handle still refers to the old file, which lives on without a name until it is
        // closed. Writing into the file in place would show the new bytes here.
        QCOMPARE(held.readAll(), QByteArray("old"));
        QCOMPARE(contents(path), QByteArray("new"));
#endif
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("book.xlsx")});
    }

    // A link to a file is written through, and stays a link.
    void link_to_a_file_is_written_where_it_points() {
#if defined(Q_OS_WIN)
        QSKIP(kNoLinks);
#endif
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("real"));
        const QString target = dir.filePath(QStringLiteral("real/list.json"));
        const QString link = dir.filePath(QStringLiteral("list.json"));
        put(target, "old");
        // The link holds a relative path, which counts from the folder of the link and not from
        // the working directory of the test.
        QVERIFY(QFile::link(QStringLiteral("real/list.json"), link));
        QString why;
        QVERIFY2(SafeFile(link).write("new", &why), qPrintable(why));
        // Replacing the name itself would have left a regular file here and the old bytes in
        // real/list.json.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(target), QByteArray("new"));
        QCOMPARE(entries(dir.filePath(QStringLiteral("real"))),
                 QStringList{QStringLiteral("list.json")});
    }

    void set_aside_names_never_collide() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.json"));
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            // Made anew in each round because set_aside has moved the previous file away. The
            // number written tells the rounds apart.
            put(path, QByteArray::number(i));
            QString where, why;
            QVERIFY2(SafeFile(path).set_aside(kWhen, &where, &why), qPrintable(why));
            names << QFileInfo(where).fileName();
        }
        QCOMPARE(names, (QStringList{"list.json.broken-20260314-153005",
                                     "list.json.broken-20260314-153005-2",
                                     "list.json.broken-20260314-153005-3"}));
        // The third name has to hold the third file: with the time fixed, only the endings -2 and
        // -3 keep the later files from landing on the first.
        QCOMPARE(contents(dir.filePath(names[2])), QByteArray("2"));
        // A folder standing at the name itself is debris and goes aside too.
        QDir().mkdir(path);
        QString where, why;
        QVERIFY(SafeFile(path).set_aside(kWhen, &where, &why));
        QVERIFY(QFileInfo(where).isDir());
    }

    // A name that fits the folder fits the temporary file too; a path longer
    // than Windows' old 260-character limit is written and replaced as well.
    void long_names_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        // 120 Cyrillic letters of two bytes each in UTF-8 make 240, and ".xlsx" adds 5, which
        // gives the 245 checked below.
        const QString name = QString(120, QChar(0x0416)) + QStringLiteral(".xlsx");
        QCOMPARE(name.toUtf8().size(), 245);  // near the 255 bytes of Linux
        QTest::newRow("245-byte name") << QString() << name;
        // Six folders of 40 letters and a slash are 246 characters, 245 without the last slash.
        // With "/list.json" that makes 255, and the path of the temporary folder in front carries
        // it over 260.
        QTest::newRow("path over 260 characters")
            << QString(QString(40, QChar(0x0414)) + QLatin1Char('/')).repeated(6).chopped(1)
            << QStringLiteral("list.json");
    }
    void long_names() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // mkpath refuses an empty name, so the case without subfolders asks for "." instead.
        QVERIFY(QDir(dir.path()).mkpath(folder.isEmpty() ? QStringLiteral(".") : folder));
        const QString path = QDir(dir.filePath(folder)).filePath(name);
        QString why;
        QVERIFY2(SafeFile(path).write("x", &why), qPrintable(why));  // made
        QVERIFY2(SafeFile(path).write("y", &why), qPrintable(why));  // replaced
        QCOMPARE(contents(path), QByteArray("y"));
        // The producer gets the name of a temporary file and opens it on its own, so that name
        // must be usable at these lengths too. The check is left empty here, and the write has to
        // succeed without one.
        QVERIFY2(SafeFile(path).write_by(
                     [](const QString& temp, QString*) {
                         QFile f(temp);
                         return f.open(QIODevice::WriteOnly) && f.write("made") == 4;
                     },
                     {}, &why),
                 qPrintable(why));
        QCOMPARE(contents(path), QByteArray("made"));
        // After three writes the folder holds the one name and no temporary.
        QCOMPARE(entries(QFileInfo(path).absolutePath()), QStringList{name});
    }

    // What a producer or a check refuses, and a step before the replacement
    // that fails, leave the old file and no temporary behind.
    void failed_steps_keep_the_old_file_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("producer") << "produce";
        QTest::newRow("check") << "check";
        QTest::newRow("before replace") << "before";
    }
    void failed_steps_keep_the_old_file() {
        QFETCH(QString, step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        put(path, "old");
        SafeFile::Options options;
        // Set only for its own case; in the other two the write has to fail earlier, in the
        // producer or in the check.
        if (step == "before")
            options.before_replace = [](QString* why) {
                *why = QStringLiteral("no");
                return false;
            };
        QString why;
        const bool ok = SafeFile(path).write_by(
            [&](const QString& temp, QString* reason) {
                // The file is closed when the lambda returns, which brings "half" to the disk
                // before the check opens the same name.
                QFile f(temp);
                f.open(QIODevice::WriteOnly);
                f.write("half");
                *reason = QStringLiteral("no");
                return step != "produce";
            },
            [&](const QString& temp, QString* reason) {
                *reason = QStringLiteral("no");
                // In the "before" case this passes only if the finished temporary file really
                // holds "half", so the refusal that follows can come from before_replace alone.
                return step != "check" && contents(temp) == "half";
            },
            &why, options);
        QVERIFY(!ok);
        // Whichever step refuses, its own words have to reach the caller.
        QVERIFY(why.contains(QStringLiteral("no")));
        QCOMPARE(contents(path), QByteArray("old"));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("book.xlsx")});
    }

#if defined(Q_OS_LINUX)
    // A full disk, a full folder for the temporary file and a read-only file
    // system: the write fails and says so, the old file stays whole.
    void full_or_read_only_disks_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("full disk") << "full";
        QTest::newRow("full disk, in pieces") << "full stream";
        QTest::newRow("temporary folder full") << "temp full";
        QTest::newRow("read-only file system") << "read-only";
    }
    void full_or_read_only_disks() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("disk"));
        QDir().mkdir(disk);
        // Declared after dir and therefore destroyed before it, so the mount object is gone by the
        // time dir deletes its folder.
        test_support::TmpfsMount mount(disk, 64);
        if (!mount.ok()) QSKIP("cannot mount a tmpfs here (needs root)");
        const QString path = disk + QStringLiteral("/score.json");
        // Has to come before fill and before the read-only remount, since neither leaves a way to
        // create the old file.
        put(path, "{\"wins\": 3}");
        SafeFile::Options options;
        std::unique_ptr<test_support::TmpfsMount> temp_mount;
        if (kind == "temp full") {
            const QString other = dir.filePath(QStringLiteral("temp"));
            QDir().mkdir(other);
            temp_mount = std::make_unique<test_support::TmpfsMount>(other, 16);
            QVERIFY(temp_mount->ok());
            // Here only the folder for temporary files is full while the disk of the target keeps
            // its room, so the failure has to come from temp_folder.
            fill(other);
            options.temp_folder = other;
        } else {
            fill(disk);
        }
        // Changes the flags of the mount already in place. It comes last because put and fill both
        // need to write.
        if (kind == "read-only")
            QCOMPARE(::mount(nullptr, QFile::encodeName(disk).constData(), nullptr,
                             MS_REMOUNT | MS_RDONLY, nullptr),
                     0);
        // Two of the 4096-byte blocks used by fill, which stops only when not even one more fits,
        // so these bytes cannot find room on the filled disk.
        const QByteArray big(8192, 'y');
        QString why;
        const bool ok = kind == "full stream" ? SafeFile(path).write_stream(
                                                    [&](SafeFile::Out& out, QString*) {
                                                        // The second piece is tried only if the first was
                                                        // taken. The space may run out at either piece or
                                                        // later, and the write as a whole has to fail.
                                                        return out.write(big) && out.write(big);
                                                    },
                                                    &why)
                                              : SafeFile(path).write(big, &why, options);
        QVERIFY(!ok);
        QVERIFY2(why.contains(QStringLiteral("score.json")), qPrintable(why));
        QCOMPARE(contents(path), QByteArray("{\"wins\": 3}"));
        QStringList left = entries(disk);
        // The filler belongs to the test. Once it is taken out, any other name beside score.json
        // would be a leftover of the failed write.
        left.removeAll(QStringLiteral("filler"));
        QCOMPARE(left, QStringList{QStringLiteral("score.json")});
    }
#endif

#if defined(Q_OS_UNIX)
    // A temporary file whose writer was killed is removed by the next write
    // in that folder; one whose writer lives is not.
    void leftovers_of_killed_writers() {
        QTemporaryDir dir;
        const QString dead = dir.filePath(QStringLiteral(".tronvel-00000001.tmp"));
        const QString live = dir.filePath(QStringLiteral(".tronvel-00000002.tmp"));
        put(dead, "left");
        put(live, "busy");
        QFile held(live);
        QVERIFY(held.open(QIODevice::ReadOnly));
        // The lock stands for a living writer: it is held through held until the test ends, while
        // nothing locks the other file. LOCK_NB makes the call fail at once instead of waiting if
        // the lock cannot be had.
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        QString why;
        QVERIFY2(SafeFile(dir.filePath(QStringLiteral("f"))).write("x", &why), qPrintable(why));
        // Only the unlocked leftover is gone. The dot sorts before the letter, hence this order.
        QCOMPARE(entries(dir.path()),
                 (QStringList{QStringLiteral(".tronvel-00000002.tmp"), QStringLiteral("f")}));
    }
#endif
};

// Nothing here paints, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "test_safe_file.moc"
