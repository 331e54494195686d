// The history store: its files, its lists and its log lines.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "store/history_manager.h"
#include "store/json_io.h"
#include "support/host_program.h"
#include "support/test_support.h"
#include "support/tmpfs_mount.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using tronvel::Json;
using tronvel::Record;

// Allows Json to be the type of a test column, as in the tests about records that cannot be
// written. It has to stand outside every namespace and before the first such use.
Q_DECLARE_METATYPE(tronvel::Json)

namespace {

// The usual time of the test clock, which is 15:30:05 in spite of the name. It appears in the
// expected values as the id 20260314153005, the date 14.03.2026 15:30 and the file suffix
// 20260314-153005.
const QDateTime kNoon(QDate(2026, 3, 14), QTime(15, 30, 5));

// A file that cannot be opened yields a fixed text instead of an empty one, so a comparison tells
// a missing file from an empty file.
QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

// Makes the parent folder first, because a test may write before the store has created its data
// folder. A failed check ends just this helper, not the calling test.
void write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Opened without text mode, so the bytes reach the disk as given on every platform, including
    // broken UTF-8 and plain '\n'.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// Every call makes a new object, even for equal text. Tests that ask whether the store kept the
// very record they passed in depend on this.
Record rec(const char* text) {
    return tronvel::make_record(Json::parse(text));
}

// A file's list as read by an independent parser.
Json file_json(const QString& path) {
    // For a missing file the parser receives the text "<missing>", which is not JSON, so an absent
    // file cannot pass for an empty list.
    return Json::parse(read_file(path).toStdString());
}

// `text` with the line ends the store writes: the platform's own.
QByteArray platform_lines(QByteArray text) {
#ifdef Q_OS_WIN
    // Expected texts are written with '\n' alone; a text that already held "\r\n" would get a
    // second '\r' here.
    text.replace("\n", "\r\n");
#endif
    return text;
}

// One test's world: its own home folder, the log lines and a clock it sets.
struct Env {
    // The store is not told where this folder is: the constructor receives no path, and
    // construction() checks that it arrives at this one.
    test_support::TempHome home;
    // Collects lines of the form "main - LEVEL - text". Tests clear it after the store is made
    // when they want to see just the lines of the next step.
    test_support::LogCapture log;
    // The store reads this through the clock function at the moment it needs the time, so a test
    // can change it while the store is in use.
    QDateTime time = kNoon;

    // Built with forward slashes; comparisons with the store's own path fields and log lines
    // convert it to native separators first.
    QString history_path() const {
        return home.data() + QStringLiteral("/recent_calculations.json");
    }
    QString favorites_path() const { return home.data() + QStringLiteral("/favorites.json"); }
    // The value "history" selects the history; every other value means the favourites.
    QString path(const QString& which) const {
        return which == QLatin1String("history") ? history_path() : favorites_path();
    }
    // Loads both lists from the files as they are at this moment. The clock function refers to
    // this Env, so the Env must outlive the store and stay in place; the tests declare it first,
    // which destroys it last.
    std::unique_ptr<HistoryManager> store() {
        return std::make_unique<HistoryManager>(nullptr, [this] { return time; });
    }
};

// Tests write this over a file once the store has loaded it. If the text is still there later, no
// save took place; if a list is there, it was written from memory.
const QByteArray kMarker = "not written since";

// python3's own form of a JSON text, the reference for the files.
QByteArray python_redump(const QByteArray& text) {
    // The text goes through as raw bytes that the script decodes and encodes as UTF-8 itself, so
    // the locale of the machine has no influence. The indent of two and the unescaped non-ASCII
    // letters are the form the store's files are compared with.
    const host_program::Run python = host_program::python(
        {QStringLiteral("-c"),
         QStringLiteral("import sys, json\n"
                        "v = json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
                        "sys.stdout.buffer.write(json.dumps(v, ensure_ascii=False, "
                        "indent=2).encode('utf-8'))\n")},
        text, 60000);
    // A failed run gives a text that no check here accepts as a JSON list, so the reason turns up
    // in the failing comparison.
    if (!python.ok()) return "python failed: " + python.failure().toUtf8();
    return python.out;
}

// The kind of what stands at `path`, links not followed.
QString kind_at(const QString& path) {
#ifdef Q_OS_UNIX
    // lstat() describes the link itself where stat() would follow it, so a link that was replaced
    // by a file can be told from one that is still in place.
    struct stat st {};
    // Every failure of the call is reported as "nothing", a missing path being the usual one.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("nothing");
    if (S_ISLNK(st.st_mode)) return QStringLiteral("link");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("fifo");
    if (S_ISCHR(st.st_mode)) return QStringLiteral("device");
    if (S_ISDIR(st.st_mode)) return QStringLiteral("folder");
    if (S_ISREG(st.st_mode)) return QStringLiteral("file");
#else
    Q_UNUSED(path);
#endif
    return QStringLiteral("other");
}

}  // namespace

// Each test makes its own Env and builds the store from it, so the files, log lines and time of
// one row do not reach the next. The checks compare the lists in memory with the files on disk,
// because the store has to keep both in step.
class TestHistoryManager : public QObject {
    Q_OBJECT

private slots:
    void construction_data() {
        QTest::addColumn<QByteArray>("history");    // empty: no file
        QTest::addColumn<QByteArray>("favorites");  // empty: no file
        QTest::addColumn<QStringList>("lines");     // a line ending in ": " is a prefix
        QTest::addColumn<int>("history_size");
        QTest::addColumn<int>("favorites_size");
        // This line ends in ": " like a prefix, but the test knows what must follow and compares
        // it in full. It recognises the line by its text, so this string and folder_line_prefix()
        // must stay the same.
        const QString folder = QStringLiteral("main - INFO - Файлы пользователя сохраняются в: ");
        QTest::newRow("first start without files")
            << QByteArray() << QByteArray()
            << QStringList{folder, QStringLiteral("main - INFO - Загружено записей истории: 0"),
                           QStringLiteral("main - INFO - Загружено избранного: 0")}
            << 0 << 0;
        // Elements that are not maps are counted and kept as well, hence three entries for a map,
        // a text and a number.
        QTest::newRow("both files, elements kept as they are")
            << QByteArray("[{\"id\": \"2\"}, \"hand-edited\", 42]")
            << QByteArray("[{\"id\": \"1\"}]")
            << QStringList{folder, QStringLiteral("main - INFO - Загружено записей истории: 3"),
                           QStringLiteral("main - INFO - Загружено избранного: 1")}
            << 3 << 1;
        // Both files are valid JSON but neither holds a list. They load as empty, and no ERROR
        // line is expected for that.
        QTest::newRow("a map instead of a list")
            << QByteArray("{\"id\": \"2\"}") << QByteArray("\"text\"")
            << QStringList{folder, QStringLiteral("main - INFO - Загружено записей истории: 0"),
                           QStringLiteral("main - INFO - Загружено избранного: 0")}
            << 0 << 0;
        // The load error comes before the folder line, so the lines also fix the order: both lists
        // are read first, then the summary is logged.
        QTest::newRow("broken history")
            << QByteArray("[{\"id\": \"2\",") << QByteArray("[]")
            << QStringList{QStringLiteral("main - ERROR - Ошибка загрузки истории: "), folder,
                           QStringLiteral("main - INFO - Загружено записей истории: 0"),
                           QStringLiteral("main - INFO - Загружено избранного: 0")}
            << 0 << 0;
        // The bytes FF and FE do not occur in UTF-8. The history beside it still loads its one
        // record, so a fault in one file does not cost the other list.
        QTest::newRow("favourites not utf-8")
            << QByteArray("[{}]") << QByteArray("[\"\xff\xfe\"]")
            << QStringList{QStringLiteral("main - ERROR - Ошибка загрузки избранного: "), folder,
                           QStringLiteral("main - INFO - Загружено записей истории: 1"),
                           QStringLiteral("main - INFO - Загружено избранного: 0")}
            << 1 << 0;
    }

    void construction() {
        QFETCH(QByteArray, history);
        QFETCH(QByteArray, favorites);
        QFETCH(QStringList, lines);
        QFETCH(int, history_size);
        QFETCH(int, favorites_size);
        Env env;
        if (!history.isEmpty()) write_file(env.history_path(), history);
        if (!favorites.isEmpty()) write_file(env.favorites_path(), favorites);

        auto store = env.store();
        QCOMPARE(store->user_folder, QDir::toNativeSeparators(env.home.data()));
        QCOMPARE(store->history_file, QDir::toNativeSeparators(env.history_path()));
        QCOMPARE(store->favorites_file, QDir::toNativeSeparators(env.favorites_path()));
        // The data folder has to exist after construction in every row, also in the one where no
        // file was written into it.
        QVERIFY(QFileInfo(env.home.data()).isDir());
        QCOMPARE(int(store->get_all_history().size()), history_size);
        QCOMPARE(int(store->get_favorites().size()), favorites_size);

        const QStringList got = env.log.messages();
        QCOMPARE(got.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            // The folder line has to be tested before the general prefix rule, since it also ends
            // in ": ". For the error lines the rest is the reader's own wording, so it merely has
            // to be there.
            if (lines[i] == folder_line_prefix())
                QCOMPARE(got[i], lines[i] + QDir::toNativeSeparators(env.home.data()));
            else if (lines[i].endsWith(QLatin1String(": ")))
                QVERIFY2(got[i].startsWith(lines[i]) && got[i].size() > lines[i].size(),
                         qPrintable(got[i]));
            else
                QCOMPARE(got[i], lines[i]);
        }
        // Loading never writes, not even an unreadable file.
        QCOMPARE(read_file(env.history_path()),
                 history.isEmpty() ? QByteArray("<missing>") : history);
        QCOMPARE(read_file(env.favorites_path()),
                 favorites.isEmpty() ? QByteArray("<missing>") : favorites);
    }

    void loaded_elements_survive_a_save() {
        Env env;
        // The text is already in the form the store writes, with two spaces of indent and 700.0
        // keeping its fraction. Loading and saving without a change must therefore give back the
        // same bytes.
        const QByteArray text = "[\n  \"hand-edited\",\n  42,\n  {\n    \"x\": 700.0\n  }\n]";
        write_file(env.favorites_path(), text);
        auto store = env.store();
        store->save_favorites();
        QCOMPARE(read_file(env.favorites_path()), platform_lines(text));
    }

    void loaded_records_are_separate() {
        Env env;
        write_file(env.history_path(), "[{\"id\": \"1\"}]");
        write_file(env.favorites_path(), "[{\"id\": \"1\"}]");
        auto store = env.store();
        // Equal entries from the two files are two objects, so a mark set on one does not show in
        // the other. Only a record added while the program runs is shared, as
        // history_entry_made_favourite() shows.
        QVERIFY(store->history[0] != store->favorites[0]);
        (*store->history[0])["favorite"] = true;
        QVERIFY(!store->favorites[0]->contains("favorite"));
    }

    // An unreadable file, or one that holds no list, is renamed aside at the
    // first save of its list, never earlier and only once.
    void set_aside_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QByteArray>("content");  // empty: a folder stands there
        QTest::addColumn<QString>("name_taken");  // a set-aside name already used
        QTest::addColumn<QString>("expected_name");
        // The expected name is the file's own name, then ".broken-", then date and time of the
        // save.
        QTest::newRow("broken history") << "history" << QByteArray("[{\"a\":") << QString()
                                        << "recent_calculations.json.broken-20260314-153005";
        // A map is readable JSON, yet it loads as an empty list. Saving over it would lose its
        // content, so it is kept aside like a broken file.
        QTest::newRow("history holding a map") << "history" << QByteArray("{\"a\": 1}") << QString()
                                               << "recent_calculations.json.broken-20260314-153005";
        // Empty content makes the test create a folder at the file's path; it is renamed with all
        // it holds.
        QTest::newRow("a folder in place of the history")
            << "history" << QByteArray() << QString()
            << "recent_calculations.json.broken-20260314-153005";
        QTest::newRow("favourites not utf-8")
            << "favorites" << QByteArray("[\"\xc0\"]") << QString()
            << "favorites.json.broken-20260314-153005";
        // The name for this second is in use, so the next one gets "-2" and the older file is not
        // overwritten.
        QTest::newRow("name already taken")
            << "favorites" << QByteArray("[") << "favorites.json.broken-20260314-153005"
            << "favorites.json.broken-20260314-153005-2";
    }

    void set_aside() {
        QFETCH(QString, which);
        QFETCH(QByteArray, content);
        QFETCH(QString, name_taken);
        QFETCH(QString, expected_name);
        Env env;
        // The store is made at 9:00:00 and saves at 15:30:05. The expected name with 153005 thus
        // proves that the time is taken at the save and not at the load.
        env.time = QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0));
        const QString path = env.path(which);
        // The inner folder travels along with a rename, so finding it under the new name shows
        // that the content was moved and not made anew.
        if (content.isEmpty())
            QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        else
            write_file(path, content);
        if (!name_taken.isEmpty())
            write_file(env.home.data() + QLatin1Char('/') + name_taken, "older");

        auto store = env.store();
        env.time = kNoon;  // the name carries the time of the save
        env.log.clear();
        // The records passed to this differ in id and params, so neither the history's check
        // against its newest entry nor the favourites' check of the id drops one.
        auto add = [&](const char* params) {
            Record r = rec(params);
            if (which == QLatin1String("history"))
                store->add_to_history(r);
            else
                QVERIFY(store->add_to_favorites(r));
        };
        add(R"({"id": "1", "params": {"n": 1}})");

        const QString aside = env.home.data() + QLatin1Char('/') + expected_name;
        if (content.isEmpty())
            QVERIFY(QFileInfo::exists(aside + QStringLiteral("/inside")));
        else
            QCOMPARE(read_file(aside), content);
        const QString list_name = which == QLatin1String("history") ? QStringLiteral("истории")
                                                                    : QStringLiteral("избранного");
        // The whole list of lines is compared: one WARNING with the new name and no error, as the
        // save itself succeeded.
        QCOMPARE(
            env.log.messages(),
            QStringList{QStringLiteral("main - WARNING - Прежний файл %1 сохранён под именем: %2")
                            .arg(list_name, QDir::toNativeSeparators(aside))});
        // Nothing of the unreadable content is carried over, so the new file holds just the record
        // that was added.
        QCOMPARE(file_json(path).size(), size_t(1));

        // The next save just replaces the new file.
        add(R"({"id": "2", "params": {"n": 2}})");
        // By now the file on disk is the store's own. Two entries and no further set-aside file
        // show that the renaming is not repeated.
        QCOMPARE(file_json(path).size(), size_t(2));
        QCOMPARE(QDir(env.home.data()).entryList({QStringLiteral("*.broken-*")}).size(),
                 name_taken.isEmpty() ? 1 : 2);
    }

    // A link to a file elsewhere: that file is read, set aside where it lies
    // and replaced there; the link stays a link to it.
    void linked_files_data() {
        QTest::addColumn<QByteArray>("content");  // empty: the target does not exist
        // With two hops the favourites link points to hop1, which in turn points to the real file;
        // the store has to follow the chain to its end.
        QTest::addColumn<int>("hops");            // links in a row
        QTest::newRow("link to a broken file") << QByteArray("[{\"id\": \"old\",") << 1;
        QTest::newRow("link to a link to a map") << QByteArray("{\"id\": \"old\"}") << 2;
        // A link whose target is missing is like a first start: nothing to read, and the first
        // save creates the target.
        QTest::newRow("dangling link") << QByteArray() << 1;
    }
    void linked_files() {
#ifndef Q_OS_UNIX
        QSKIP("symbolic links need a Unix system here");
#endif
        QFETCH(QByteArray, content);
        QFETCH(int, hops);
        Env env;
        // A second temporary folder outside the home, so that files made beside the target and
        // files made beside the link can be told apart.
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("mine.json"));
        if (!content.isEmpty()) write_file(real, content);
        QVERIFY(QDir().mkpath(env.home.data()));
        // The chain is built backwards from the real file: each new link points to the one made
        // before, and the last one gets the name the store looks for.
        QString next = real;
        for (int i = 1; i < hops; ++i) {
            const QString link = elsewhere.filePath(QStringLiteral("hop%1").arg(i));
            QVERIFY(QFile::link(next, link));
            next = link;
        }
        QVERIFY(QFile::link(next, env.favorites_path()));

        auto store = env.store();
        QVERIFY(store->favorites.empty());
        QVERIFY(QFile::exists(real) == !content.isEmpty());  // loading changes nothing
        env.log.clear();
        QVERIFY(store->add_to_favorites(rec(R"({"id": "1"})")));

        // Renaming a new file onto the link's own path would have put a regular file here. It must
        // still be a link, with the new list in the file it leads to.
        QCOMPARE(kind_at(env.favorites_path()), QStringLiteral("link"));
        QCOMPARE(file_json(real), Json::parse(R"([{"id": "1", "favorite": true}])"));
        QCOMPARE(file_json(env.favorites_path()), file_json(real));
        // The set-aside file lies next to the real file, not in the data folder.
        const QString aside = real + QStringLiteral(".broken-20260314-153005");
        // There was no earlier content, so there is nothing to rename and nothing to warn about.
        if (content.isEmpty()) {
            QVERIFY(env.log.messages().isEmpty());
            QVERIFY(!QFileInfo::exists(aside));
        } else {
            QCOMPARE(read_file(aside), content);
            QCOMPARE(env.log.messages(),
                     QStringList{QStringLiteral("main - WARNING - Прежний файл избранного "
                                                "сохранён под именем: ") +
                                 QDir::toNativeSeparators(aside)});
        }
        // Nothing was set aside or left beside the link.
        QCOMPARE(
            QDir(env.home.data())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("favorites.json")});
    }

    // What is no regular file is never read, renamed or replaced: the load
    // logs and goes on at once, the save refuses and says so.
    void special_files_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe") << "fifo";
        QTest::newRow("link to /dev/zero") << "device";
        QTest::newRow("link to a folder elsewhere") << "folder";
    }
    void special_files() {
#ifndef Q_OS_UNIX
        QSKIP("pipes and devices need a Unix system here");
#else
        QFETCH(QString, kind);
        Env env;
        QTemporaryDir elsewhere;
        QVERIFY(QDir().mkpath(env.home.data()));
        const QString path = env.favorites_path();
        QString target;
        // Opening a pipe for reading waits for a writer, and none exists here, while /dev/zero has
        // no end. The load can only return if it checks the kind before it reads.
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            target =
                kind == QLatin1String("device") ? QStringLiteral("/dev/zero") : elsewhere.path();
            QVERIFY(QFile::link(target, path));
        }
        // This is "fifo" for the pipe and "link" for the other two rows; the same kind must be
        // found after the refused save.
        const QString before = kind_at(path);

        auto store = env.store();
        QVERIFY(store->favorites.empty());
        QVERIFY2(env.log.messages().first().startsWith(
                     QStringLiteral("main - ERROR - Ошибка загрузки избранного: ")) &&
                     env.log.messages().first().contains(QStringLiteral("не обычный файл")),
                 qPrintable(env.log.messages().first()));

        // The spy is attached after construction, so it counts just the signals from the save that
        // follows.
        QSignalSpy failed(store.get(), &HistoryManager::save_failed);
        env.log.clear();
        // The result tells whether the record was taken into the list, not whether it reached the
        // disk, so it is true although the save fails.
        QVERIFY(store->add_to_favorites(rec(R"({"id": "1"})")));
        QCOMPARE(store->favorites.size(), size_t(1));  // kept in memory
        QCOMPARE(env.log.messages().size(), 1);
        QVERIFY2(env.log.messages()[0].startsWith(
                     QStringLiteral("main - ERROR - Ошибка сохранения избранного: ")),
                 qPrintable(env.log.messages()[0]));
        // One failed save sends one signal, and its first argument is the message text meant for
        // the user.
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed[0][0].toString().startsWith(
            QStringLiteral("⚠️ Не удалось сохранить избранное: ")));

        QCOMPARE(kind_at(path), before);
        if (!target.isEmpty()) {
            // The link still leads to the same target, and the target itself is still of the same
            // kind.
            QCOMPARE(QFileInfo(path).symLinkTarget(), target);
            QCOMPARE(kind_at(target), kind);
        }
        if (kind == QLatin1String("folder")) QVERIFY(QDir(target).isEmpty());
        // The System and Hidden filters make the listing include pipes and hidden names, so a
        // set-aside copy or a leftover temporary file would be seen.
        QCOMPARE(
            QDir(env.home.data())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("favorites.json")});
#endif
    }

    // A file beyond the size limit is refused unread (a sparse file: no
    // disk is filled) and set aside whole at the first save.
    void oversized_file() {
        Env env;
        write_file(env.history_path(), "[");
        {
            // The inner scope closes the file before the store opens it. The size is one byte
            // above the limit, the smallest size that has to be refused.
            QFile f(env.history_path());
            QVERIFY(f.resize(HistoryManager::MAX_FILE_SIZE + 1));
        }
        auto store = env.store();
        QVERIFY(store->history.empty());
        const QString first = env.log.messages().first();
        QVERIFY2(first.startsWith(QStringLiteral("main - ERROR - Ошибка загрузки истории: ")) &&
                     first.contains(QStringLiteral("512")),
                 qPrintable(first));
        store->add_to_history(rec(R"({"params": 1})"));
        const QString aside = env.history_path() + QStringLiteral(".broken-20260314-153005");
        // The unchanged size shows that the file was renamed as it was, neither cut nor rewritten.
        QCOMPARE(QFileInfo(aside).size(), HistoryManager::MAX_FILE_SIZE + 1);
        QCOMPARE(file_json(env.history_path()).size(), size_t(1));
    }

    // Numbers beyond a double load as python reads them, and the list saves
    // back as python writes it.
    void numbers_beyond_double() {
        Env env;
        // 1e400 does not fit a double and is read as infinity; the run of 400 sevens exceeds every
        // built-in integer type and has to keep all its digits.
        const QByteArray text =
            "[{\"id\": \"1\", \"params\": {\"far\": 1e400, \"near\": -1E+400, "
            "\"long\": " +
            QByteArray(400, '7') + "}}, {\"id\": \"2\", \"description\": \"Казань\"}]";
        write_file(env.favorites_path(), text);
        auto store = env.store();
        QCOMPARE(store->favorites.size(), size_t(2));
        QVERIFY(!env.log.messages().join('\n').contains(QStringLiteral("ERROR")));
        store->save_favorites();
        const QByteArray python = python_redump(text);
        // Makes sure that the reference is a real result. The text returned for a failed python
        // run contains neither of the two, so it would stop the test here.
        QVERIFY2(python.contains("Infinity") && python.contains(QByteArray(400, '7')), python);
        QCOMPARE(read_file(env.favorites_path()), platform_lines(python));
    }

    // A list longer than the pieces it is read in loads as the whole
    // document reads; a fault late in it is named as the whole document's
    // reader names it, place included.
    void long_lists_data() {
        // `from` is replaced by `to` at one place in an otherwise correct list; both are empty in
        // the row that leaves the list as it is.
        QTest::addColumn<QByteArray>("from");  // its last place before the last two pieces
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<bool>("reads");
        QTest::newRow("a list") << QByteArray() << QByteArray() << true;
        QTest::newRow("a byte that is not utf-8 late in it")
            << QByteArray("Москва") << QByteArray("Моск\xff") << false;
        // The comma gives way to a space, so the text keeps its length and just the separator
        // between two records is gone.
        QTest::newRow("a comma missing late in it")
            << QByteArray("},\n") << QByteArray("} \n") << false;
        // Adds an element of its own between two records. The list stays well formed, and the
        // number has to come out the same as when the whole document is read at once.
        QTest::newRow("a number beyond the double range late in it")
            << QByteArray("},\n") << QByteArray("}, 1e400,\n") << true;
    }

    void long_lists() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(bool, reads);
        Env env;
        tronvel::RecordList list;
        // The records differ in text, distance and id, so a piece that was lost, doubled or put in
        // the wrong place would show in the comparison.
        for (int i = 0; i < 3000; ++i)
            list.push_back(tronvel::make_record(
                {{"module", "🚛 Вельтран"},
                 {"description", "Рейс №" + std::to_string(i) + ": Москва — Казань"},
                 {"params", {{"distance", 700.0 + i}, {"trips", i % 7}}},
                 {"id", std::to_string(20260314000000LL + i)}}));
        QByteArray text = QByteArray::fromStdString(tronvel::json_io::dump_list(list));
        // Guards the test itself: with a shorter text the list might be read in too few pieces for
        // the places where they meet to matter.
        QVERIFY(text.size() > 4 * int(tronvel::json_io::LIST_PIECE));
        // The search runs backwards from two pieces before the end, so the changed place has
        // several good pieces before it and more text after it.
        if (!from.isEmpty())
            text.replace(
                text.lastIndexOf(from, text.size() - 2 * int(tronvel::json_io::LIST_PIECE)),
                from.size(), to);
        write_file(env.favorites_path(), text);
        auto store = env.store();
        // The reader for whole documents is the reference. Values are compared one by one, and on
        // a fault the logged text has to end in exactly its error.
        const tronvel::json_io::ParseResult whole = tronvel::json_io::parse(text);
        if (whole.value) {
            QCOMPARE(store->favorites.size(), whole.value->size());
            for (size_t i = 0; i < store->favorites.size(); ++i)
                QVERIFY2(*store->favorites[i] == (*whole.value)[i], qPrintable(QString::number(i)));
            QVERIFY(!env.log.messages().join('\n').contains(QStringLiteral("ERROR")));
        } else {
            QVERIFY(store->favorites.empty());
            QCOMPARE(env.log.messages().first(),
                     QStringLiteral("main - ERROR - Ошибка загрузки избранного: ") + whole.error);
        }
        // Checks the row against its own claim. Without this, a change that failed to spoil the
        // text would slip through the branch for readable lists.
        QCOMPARE(whole.value.has_value(), reads);
    }

    // The data folder removed while the program runs is made again.
    void data_folder_removed() {
        Env env;
        auto store = env.store();
        QVERIFY(store->add_to_favorites(rec(R"({"id": "1"})")));
        // Removes the folder above the data folder too, so the next save has to create more than
        // one level.
        QVERIFY(QDir(QFileInfo(env.home.data()).path()).removeRecursively());
        env.log.clear();
        QVERIFY(store->add_to_favorites(rec(R"({"id": "2"})")));
        store->add_to_history(rec(R"({"params": 1})"));
        QVERIFY(env.log.messages().isEmpty());
        // Both favourites are in the new file although the first was on disk in the removed
        // folder: a save writes the complete list from memory.
        QCOMPARE(file_json(env.favorites_path()).size(), size_t(2));
        QCOMPARE(file_json(env.history_path()).size(), size_t(1));
    }

    // A full disk: the system's reason in the log line and the status
    // message, the old file whole.
    void full_disk() {
        Env env;
        auto store = env.store();
        // The small file system is placed over the data folder after the store was made. It is a
        // local object, so it stays in place until the test ends.
        test_support::TmpfsMount full(env.home.data(), 64);
        if (!full.ok()) QSKIP("cannot mount a tmpfs here (needs root)");
        // This save still fits and leaves the good file that the failing save must not damage.
        QVERIFY(store->add_to_favorites(rec(R"({"id": "1"})")));
        const QByteArray before = read_file(env.favorites_path());
        QSignalSpy failed(store.get(), &HistoryManager::save_failed);
        env.log.clear();
        // The records go straight into the list, past add_to_favorites(), so no save happens until
        // the one below. Their descriptions alone come to 200 times 1000 characters.
        for (int i = 0; i < 200; ++i)
            store->favorites.push_back(tronvel::make_record(Json::object(
                {{"id", std::to_string(i)}, {"description", std::string(1000, 'x')}})));
        store->save_favorites();

        // strerror() gives its text in the system's local encoding, hence the conversion.
        const QString reason = QString::fromLocal8Bit(std::strerror(ENOSPC));
        QCOMPARE(env.log.messages().size(), 1);
        QVERIFY2(env.log.messages()[0].startsWith(
                     QStringLiteral("main - ERROR - Ошибка сохранения избранного: ")) &&
                     env.log.messages()[0].endsWith(reason),
                 qPrintable(env.log.messages()[0]));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(
            failed[0][0].toString(),
            QStringLiteral("⚠️ Не удалось сохранить избранное: ") +
                reason);
        // The old bytes are still there, which would not be so if the store had emptied the file
        // before writing the new list.
        QCOMPARE(read_file(env.favorites_path()), before);
        // One file in the folder means that the unfinished new file was cleared away after the
        // failure.
        QCOMPARE(QDir(env.home.data()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Each add either goes in first, stamped and saved, or is dropped
    // untouched and unsaved.
    void deduplication_data() {
        QTest::addColumn<QByteArray>("loaded");  // empty: no history file
        QTest::addColumn<QByteArray>("adds");    // a list of records added in turn
        QTest::addColumn<QString>("kept");       // per add: + kept, - dropped
        QTest::newRow("same params as the newest")
            << QByteArray() << QByteArray(R"([{"params": {"a": 1}}, {"params": {"a": 1}}])")
            << "+-";
        // The order of keys in a map does not matter and numbers compare by value, so 3 equals 3.0
        // and the second record counts as a repeat.
        QTest::newRow("same params in another order and kind")
            << QByteArray()
            << QByteArray(
                   R"([{"params": {"a": 3, "b": [1, {"c": 2}]}}, {"params": {"b": [1.0, {"c": 2}], "a": 3.0}}])")
            << "+-";
        // Only the newest entry is compared. When A comes again its neighbour is B, so it is kept
        // although an equal record stands further back.
        QTest::newRow("A, B, then A again")
            << QByteArray()
            << QByteArray(R"([{"params": {"a": 1}}, {"params": {"a": 2}}, {"params": {"a": 1}}])")
            << "+++";
        // Only params decide; a different result beside equal params does not make the record new.
        QTest::newRow("differs only outside params")
            << QByteArray()
            << QByteArray(R"([{"params": 1, "result": "x"}, {"params": 1, "result": "y"}])")
            << "+-";
        QTest::newRow("two without params")
            << QByteArray() << QByteArray(R"([{"module": "a"}, {"module": "b"}])") << "+-";
        // A params value of null and a missing one count as the same, whereas the empty map in the
        // next row is a value of its own.
        QTest::newRow("null params and none")
            << QByteArray() << QByteArray(R"([{"params": null}, {}])") << "+-";
        QTest::newRow("no params, then empty params")
            << QByteArray() << QByteArray(R"([{}, {"params": {}}])") << "++";
        QTest::newRow("text differs by case")
            << QByteArray() << QByteArray(R"([{"params": {"a": "Я"}}, {"params": {"a": "я"}}])")
            << "++";
        // The comparison also covers entries read from the file, where 1 and 1.0 are again the
        // same number.
        QTest::newRow("equal to a loaded newest entry")
            << QByteArray(R"([{"id": "1", "params": {"a": 1}}, {"id": "0"}])")
            << QByteArray(R"([{"params": {"a": 1.0}}])") << "-";
        // An entry that is not a map is treated as having no params, so it equals a record without
        // them.
        QTest::newRow("newest loaded entry not a map, record without params")
            << QByteArray(R"(["hand-edited"])") << QByteArray(R"([{}])") << "-";
        QTest::newRow("newest loaded entry not a map, record with params")
            << QByteArray(R"(["hand-edited"])") << QByteArray(R"([{"params": {}}])") << "+";
    }

    void deduplication() {
        QFETCH(QByteArray, loaded);
        QFETCH(QByteArray, adds);
        QFETCH(QString, kept);
        Env env;
        if (!loaded.isEmpty()) write_file(env.history_path(), loaded);
        auto store = env.store();
        size_t expected_size = store->history.size();
        const Json list = Json::parse(adds.toStdString());
        // Position i of `kept` belongs to record i of `adds`. For "+-" the first record must be
        // taken and the second dropped.
        for (int i = 0; i < kept.size(); ++i) {
            // Renewed before every add, so each add shows for itself whether it wrote the file.
            write_file(env.history_path(), kMarker);
            Record r = tronvel::make_record(list[size_t(i)]);
            store->add_to_history(r);
            if (kept[i] == QLatin1Char('+')) {
                ++expected_size;
                // The front entry is the object that was passed in and not a copy of it.
                QVERIFY(store->history.front() == r);
                QVERIFY(r->contains("id") && r->contains("date"));
                QCOMPARE(file_json(env.history_path()).size(), expected_size);
            } else {
                QVERIFY(store->history.front() != r);
                // The check comes before the stamping: a dropped record goes back to its caller
                // without id and date.
                QVERIFY(!r->contains("id") && !r->contains("date"));
                QCOMPARE(read_file(env.history_path()), kMarker);
            }
            QCOMPARE(store->history.size(), expected_size);
        }
    }

    void stamps_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("expected");
        // The expected texts keep the order of the keys. Id and date are appended in this order
        // when the record has neither.
        QTest::newRow("new keys go last")
            << kNoon << QByteArray(R"({"module": "m", "params": {}})")
            << QByteArray(
                   R"({"module":"m","params":{},"id":"20260314153005","date":"14.03.2026 15:30"})");
        // Existing values are overwritten where they stand, whatever their type was; the number 5
        // becomes the date text.
        QTest::newRow("earlier values replaced in place")
            << kNoon << QByteArray(R"({"id": "old", "module": "m", "date": 5})")
            << QByteArray(R"({"id":"20260314153005","module":"m","date":"14.03.2026 15:30"})");
        // Shows which digits belong to which part: 2 January 2026, 03:04:05 becomes
        // 20260102030405, and the date text puts the day first and omits the seconds.
        QTest::newRow("every field zero-padded")
            << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) << QByteArray(R"({})")
            << QByteArray(R"({"id":"20260102030405","date":"02.01.2026 03:04"})");
        QTest::newRow("24-hour clock")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)) << QByteArray(R"({})")
            << QByteArray(R"({"id":"20251231235959","date":"31.12.2025 23:59"})");
    }

    void stamps() {
        QFETCH(QDateTime, time);
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, expected);
        Env env;
        env.time = time;
        auto store = env.store();
        Record r = tronvel::make_record(Json::parse(record.toStdString()));
        store->add_to_history(r);
        // The caller's own record carries the stamps.
        QCOMPARE(QByteArray::fromStdString(r->dump()), expected);
        QVERIFY(store->get_all_history().front() == r);
    }

    void history_limit_data() {
        QTest::addColumn<int>("loaded");  // records in the file at start
        QTest::addColumn<int>("added");
        QTest::newRow("50 then one more") << 0 << 51;
        // A file longer than the limit is loaded in full and shortened by the first add, which
        // cuts 61 entries down to HISTORY_LIMIT.
        QTest::newRow("a loaded file of 60, then one add") << 60 << 1;
    }

    void history_limit() {
        QFETCH(int, loaded);
        QFETCH(int, added);
        Env env;
        // Each record's params name it; the file is newest first.
        Json file = Json::array();
        // Counts down so that the newest comes first: with 60 records the file starts with n = 59
        // and ends with n = 0.
        for (int n = loaded - 1; n >= 0; --n)
            file.push_back({{"id", std::to_string(n)}, {"params", {{"n", n}}}});
        if (loaded) write_file(env.history_path(), QByteArray::fromStdString(file.dump()));
        auto store = env.store();
        // Loading alone does not shorten the list.
        QCOMPARE(int(store->history.size()), loaded);
        // The numbering goes on where the file ended, so no record has the same params as the one
        // before it and none is dropped as a repeat.
        for (int n = loaded; n < loaded + added; ++n)
            store->add_to_history(tronvel::make_record({{"params", {{"n", n}}}}));

        const int total = loaded + added;
        QCOMPARE(int(store->history.size()), HistoryManager::HISTORY_LIMIT);
        const Json saved = file_json(env.history_path());
        QCOMPARE(int(saved.size()), HistoryManager::HISTORY_LIMIT);
        for (int i = 0; i < HistoryManager::HISTORY_LIMIT; ++i) {
            // Entry i must hold n = total - 1 - i. With a total of 61, entry 0 holds 60 and entry
            // 1 holds 59, so it is the oldest records that were cut off.
            QCOMPARE((*store->history[size_t(i)])["params"]["n"].get<int>(), total - 1 - i);
            QCOMPARE(saved[size_t(i)]["params"]["n"].get<int>(), total - 1 - i);
        }
    }

    void history_entry_made_favourite() {
        Env env;
        auto store = env.store();
        Record a = rec(R"({"module": "m", "params": {"a": 1}})");
        store->add_to_history(a);
        QVERIFY(store->add_to_favorites(a));
        // Both lists hold the same object, so the mark set for the favourites is at once part of
        // the history entry in memory.
        QVERIFY(store->favorites.front() == store->history.front());
        QCOMPARE(file_json(env.favorites_path())[0]["favorite"], Json(true));
        // Adding a favourite saves just the favourites file; the history file still has the record
        // as it was before the mark.
        QVERIFY(!file_json(env.history_path())[0].contains("favorite"));
        // The mark reaches the history file at its next save.
        store->add_to_history(rec(R"({"params": {"a": 2}})"));
        // The record has moved to index 1, because the new one was put in front of it.
        QCOMPARE(file_json(env.history_path())[1]["favorite"], Json(true));

        // A favourite that never was in the history keeps what it has.
        Record b = rec(R"({"id": "own", "module": "m"})");
        QVERIFY(store->add_to_favorites(b));
        // Favourites are not stamped: the id stays "own", no date is added and the mark becomes
        // the last key.
        QCOMPARE(QByteArray::fromStdString(b->dump()),
                 QByteArray(R"({"id":"own","module":"m","favorite":true})"));
        QVERIFY(store->favorites.front() == b);
    }

    void refused_favourites_data() {
        QTest::addColumn<QByteArray>("loaded");  // favourites file; empty: none
        QTest::addColumn<QByteArray>("first");   // made a favourite first; empty: none
        QTest::addColumn<QByteArray>("second");  // then refused
        QTest::addColumn<bool>("same_record");   // the second is the first again
        QTest::newRow("the same record again")
            << QByteArray() << QByteArray(R"({"id": "1"})") << QByteArray() << true;
        QTest::newRow("another record with that id")
            << QByteArray() << QByteArray(R"({"id": "1"})") << QByteArray(R"({"id": "1", "x": 2})")
            << false;
        // A missing id is compared like a value, so two records without one count as the same
        // favourite.
        QTest::newRow("a second without id") << QByteArray() << QByteArray(R"({"module": "a"})")
                                             << QByteArray(R"({"module": "b"})") << false;
        // The number 7 has no id either and therefore blocks a record without an id.
        QTest::newRow("without id, a loaded favourite not a map")
            << QByteArray(R"([7])") << QByteArray() << QByteArray(R"({"module": "b"})") << false;
    }

    void refused_favourites() {
        QFETCH(QByteArray, loaded);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, same_record);
        Env env;
        if (!loaded.isEmpty()) write_file(env.favorites_path(), loaded);
        auto store = env.store();
        // Stays null when the row has no first record; the row must not ask for `same_record`
        // then.
        Record one = first.isEmpty() ? nullptr : rec(first.constData());
        if (one) QVERIFY(store->add_to_favorites(one));
        Record two = same_record ? one : rec(second.constData());
        const size_t size = store->favorites.size();
        write_file(env.favorites_path(), kMarker);

        QVERIFY(!store->add_to_favorites(two));
        QCOMPARE(store->favorites.size(), size);
        QCOMPARE(read_file(env.favorites_path()), kMarker);
        // When the refused record is the first one again, it has the mark from its successful add,
        // so this check would not fit that row.
        if (!same_record) QVERIFY(!two->contains("favorite"));
    }

    // The id is precise to the second and the clock stands still here, so both records get the
    // same one. The history accepts that, the favourites do not.
    void two_records_in_one_second() {
        Env env;
        auto store = env.store();
        Record a = rec(R"({"params": {"a": 1}})");
        Record b = rec(R"({"params": {"a": 2}})");
        store->add_to_history(a);
        store->add_to_history(b);
        QCOMPARE((*a)["id"], Json("20260314153005"));
        QCOMPARE((*b)["id"], (*a)["id"]);
        QVERIFY(store->add_to_favorites(a));
        QVERIFY(!store->add_to_favorites(b));

        // Removal goes by id, so this one call takes out both entries.
        store->remove_from_history("20260314153005");
        QVERIFY(store->history.empty());
        QCOMPARE(file_json(env.history_path()), Json::array());
        // Record `a` was in both lists; removing it from the history leaves the favourite in
        // place.
        QCOMPARE(store->favorites.size(), size_t(1));
    }

    void removal_data() {
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("every entry with the id")
            << QByteArray(R"([{"id": "5"}, {"id": "4"}, {"id": "5", "n": 2}])")
            << QByteArray(R"([{"id":"4"}])");
        // The file holds the marker when the removal starts, so finding the list there proves that
        // it was written even though nothing matched.
        QTest::newRow("an unknown id still rewrites the file")
            << QByteArray(R"([{"id": "4"}])") << QByteArray(R"([{"id":"4"}])");
        // Only a map whose id is the text "5" matches. The bare text "5", the number 5 and the map
        // with the number 5 as its id all stay.
        QTest::newRow("entries not maps and ids not text stay")
            << QByteArray(R"(["5", 5, {"id": 5}, {"id": "5"}, {}])")
            << QByteArray(R"(["5",5,{"id":5},{}])");
    }

    void removal() {
        QFETCH(QByteArray, loaded);
        QFETCH(QByteArray, expected);
        // The same rows are run for both lists, each time with a new Env.
        for (const QString& which : {QStringLiteral("history"), QStringLiteral("favorites")}) {
            Env env;
            write_file(env.history_path(), loaded);
            write_file(env.favorites_path(), loaded);
            auto store = env.store();
            write_file(env.path(which), kMarker);
            const QString other = which == QLatin1String("history") ? QStringLiteral("favorites")
                                                                    : QStringLiteral("history");
            write_file(env.path(other), kMarker);
            if (which == QLatin1String("history"))
                store->remove_from_history("5");
            else
                store->remove_from_favorites("5");
            QCOMPARE(QByteArray::fromStdString(file_json(env.path(which)).dump()), expected);
            // The other list is left alone, in memory and on disk.
            QCOMPARE(read_file(env.path(other)), kMarker);
            // The list in memory is checked as well, since its file still holds the marker and
            // says nothing about it.
            const auto& untouched =
                which == QLatin1String("history") ? store->favorites : store->history;
            QCOMPARE(untouched.size(), Json::parse(loaded.toStdString()).size());
        }
    }

    void clearing() {
        Env env;
        write_file(env.history_path(), R"([{"id": "1"}])");
        write_file(env.favorites_path(), R"([{"id": "2"}])");
        auto store = env.store();
        store->clear_history();
        QVERIFY(store->history.empty());
        // An emptied list is written as "[]"; the file is not deleted.
        QCOMPARE(read_file(env.history_path()), QByteArray("[]"));
        // These are the bytes the test wrote, on one line. If the favourites had been saved along,
        // they would have been indented.
        QCOMPARE(read_file(env.favorites_path()), QByteArray(R"([{"id": "2"}])"));
        store->clear_favorites();
        QCOMPARE(read_file(env.favorites_path()), QByteArray("[]"));
    }

    void file_format() {
        Env env;
        auto store = env.store();
        // The record brings together what a writer can get wrong: an emoji with a variation sign,
        // quotes and a line break inside a text, a float without a fraction and empty containers.
        store->add_to_history(
            rec("{\"module\": \"🚛 Вельтран\", \"description\": \"Москва — Казань "
                "❤️\", "
                "\"params\": "
                "{\"distance\": 700.0, \"trips\": 3, \"note\": \"\\\"в кавычках\\\"\\n\", "
                "\"stops\": [], "
                "\"extra\": {}}}"));
        // Non-ASCII letters appear as they are, empty containers stay on one line and 700.0 keeps
        // its fraction. The line break in the note is a backslash and an 'n' here, so
        // platform_lines() changes just the real line ends.
        const QByteArray expected =
            "[\n"
            "  {\n"
            "    \"module\": \"🚛 Вельтран\",\n"
            "    \"description\": \"Москва — Казань ❤️\",\n"
            "    \"params\": {\n"
            "      \"distance\": 700.0,\n"
            "      \"trips\": 3,\n"
            "      \"note\": \"\\\"в кавычках\\\"\\n\",\n"
            "      \"stops\": [],\n"
            "      \"extra\": {}\n"
            "    },\n"
            "    \"id\": \"20260314153005\",\n"
            "    \"date\": \"14.03.2026 15:30\"\n"
            "  }\n"
            "]";
        QCOMPARE(read_file(env.history_path()), platform_lines(expected));

        // The first store is destroyed before the second is made, so what the second knows can
        // only come from the file.
        store.reset();
        auto again = env.store();
        const Json& params = (*again->history.front())["params"];
        // The kinds of the numbers survive the round trip: 700.0 is not turned into an integer,
        // nor 3 into a float.
        QVERIFY(params["distance"].is_number_float());
        QCOMPARE(params["distance"].get<double>(), 700.0);
        QVERIFY(params["trips"].is_number_integer());
    }

    // A record that a plug-in hands in with text that is not UTF-8 is
    // mended with a WARNING, one that cannot be written at all is refused
    // with an ERROR: either way every later save of the list still works
    // (one such record once made every save fail until the user removed it).
    void records_that_cannot_be_written_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<Json>("record");
        QTest::addColumn<QString>("line");     // the one log line the add makes
        QTest::addColumn<QByteArray>("kept");  // what the file then holds of it; empty: refused
        // Wraps an array a thousand times, which gives 1001 arrays inside one another. That is
        // just beyond the 1000 levels the message names, even before the record around it is
        // counted.
        const Json nested_deep = [] {
            Json v = Json::array();
            for (int i = 0; i < 1000; ++i) v = Json::array({std::move(v)});
            return v;
        }();
        // The stray byte FF becomes EF BF BD, the replacement character U+FFFD. The number in
        // brackets counts the texts that were mended, here one.
        QTest::newRow("history text")
            << "history"
            << Json::object({{"module", "X"}, {"params", Json::object({{"a", "b\xff"}})}})
            << "main - WARNING - Запись модуля «X»: текст не в UTF-8 исправлен (1)"
            << QByteArray("\"a\": \"b\xEF\xBF\xBD\"");
        // The byte C0 is the key itself, and ED A0 80 would encode half of a surrogate pair, which
        // UTF-8 does not allow. That makes two mended texts. The record names no module, so the
        // line shows a question mark.
        QTest::newRow("favourite key and text deep in a list")
            << "favorites"
            << Json::object(
                   {{"id", "2"}, {"\xc0", Json::array({1, Json::object({{"d", "\xed\xa0\x80"}})})}})
            << "main - WARNING - Запись модуля «?»: текст не в UTF-8 исправлен (2)"
            << QByteArray("\"\xEF\xBF\xBD\": [");
        // JSON has no form for binary data, so there is nothing to mend and the record is refused.
        QTest::newRow("binary data")
            << "history" << Json::object({{"module", "X"}, {"params", Json::binary({1, 2})}})
            << "main - ERROR - Ошибка сохранения истории: запись модуля «X» не принята: "
               "двоичные данные"
            << QByteArray();
        QTest::newRow("nested too deep")
            << "favorites" << Json::object({{"id", "3"}, {"params", nested_deep}})
            << "main - ERROR - Ошибка сохранения избранного: запись модуля «?» не принята: "
               "вложенность глубже 1000 уровней"
            << QByteArray();
    }
    void records_that_cannot_be_written() {
        QFETCH(QString, which);
        QFETCH(Json, record);
        QFETCH(QString, line);
        QFETCH(QByteArray, kept);
        Env env;
        auto store = env.store();
        const bool history = which == QLatin1String("history");
        auto add = [&](const Record& r) {
            history ? store->add_to_history(r) : void(store->add_to_favorites(r));
        };
        // One good record goes in first. The list then has one entry if the tested record is
        // refused and two if it is mended.
        add(rec(R"({"id": "1", "params": 1})"));
        env.log.clear();
        add(tronvel::make_record(record));
        QCOMPARE(env.log.messages(), QStringList{line});
        const auto& list = history ? store->history : store->favorites;
        QCOMPARE(list.size(), kept.isEmpty() ? size_t(1) : size_t(2));
        if (!kept.isEmpty())
            QVERIFY2(read_file(env.path(which)).contains(kept), read_file(env.path(which)));

        // Later saves go on; python reads the file.
        env.log.clear();
        // The clock moves on a minute so that the next history entry gets an id of its own.
        env.time = env.time.addSecs(60);
        add(rec(R"({"id": "4", "params": 4})"));
        QVERIFY2(env.log.messages().isEmpty(), qPrintable(env.log.messages().join('\n')));
        QCOMPARE(file_json(env.path(which)).size(), list.size());
        // A second reader besides the tests' own parser accepts the file. A failed python run
        // gives a text that does not start with a bracket.
        QVERIFY(python_redump(read_file(env.path(which))).startsWith("["));
    }

    // A record spoiled after it was handed in (the store keeps the caller's
    // object) fails one save with an ERROR, is mended, and the list is saved.
    void record_spoiled_after_it_was_added() {
        Env env;
        auto store = env.store();
        Record r = rec(R"({"id": "1", "description": "ok"})");
        QVERIFY(store->add_to_favorites(r));
        (*r)["description"] = "\xff";
        env.log.clear();
        // Adding the second record saves the whole list, and that save meets the text spoiled in
        // the first.
        QVERIFY(store->add_to_favorites(rec(R"({"id": "2"})")));
        const QStringList lines = env.log.messages();
        // The order matters: first the failed save, then the mending. That both records are in the
        // file afterwards shows that the save was repeated within the same call.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral(
                     "main - ERROR - Ошибка сохранения избранного: текст не в UTF-8")),
                 qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("main - WARNING - Запись модуля")),
                 qPrintable(lines[1]));
        QCOMPARE(file_json(env.favorites_path()).size(), size_t(2));
        // The mending changes the shared object, so the caller sees the replacement character in
        // its own record too.
        QCOMPARE((*r)["description"], Json("\xEF\xBF\xBD"));
    }

    // A plug-in calling from a worker thread (it once corrupted the heap):
    // refused with an ERROR, the lists and files untouched.
    void calls_from_another_thread() {
        Env env;
        auto store = env.store();
        QVERIFY(store->add_to_favorites(rec(R"({"id": "1"})")));
        const QByteArray before = read_file(env.favorites_path());
        env.log.clear();
        // The starting values differ from what a refused call returns, so the checks below prove
        // that false and empty lists really came back.
        bool added = true;
        size_t seen_history = 99, seen_favorites = 99;
        std::thread worker([&] {
            // The calls go through the HistoryStore interface, the way a module makes them, so the
            // thread check has to work there too.
            tronvel::HistoryStore* as_module_sees_it = store.get();
            as_module_sees_it->add_to_history(rec(R"({"params": 1})"));
            added = as_module_sees_it->add_to_favorites(rec(R"({"id": "2"})"));
            seen_history = as_module_sees_it->get_all_history().size();
            seen_favorites = as_module_sees_it->get_favorites().size();
        });
        // The variables written by the worker are read after join(), so the two threads do not use
        // them at the same time.
        worker.join();
        QVERIFY(!added);
        QCOMPARE(seen_history, size_t(0));
        QCOMPARE(seen_favorites, size_t(0));
        QCOMPARE(env.log.messages(),
                 (QStringList{"main - ERROR - Вызов add_to_history из чужого потока отклонён",
                              "main - ERROR - Вызов add_to_favorites из чужого потока отклонён",
                              "main - ERROR - Вызов get_all_history из чужого потока отклонён",
                              "main - ERROR - Вызов get_favorites из чужого потока отклонён"}));
        // Checked from the thread that made the store: the worker was given empty lists, but the
        // favourite is still there.
        QVERIFY(store->history.empty());
        QCOMPARE(store->favorites.size(), size_t(1));
        QCOMPARE(read_file(env.favorites_path()), before);
    }

    void failed_saves_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<Json>("record");
        QTest::addColumn<bool>("folder_replaced");
        QTest::newRow("data folder replaced by a file")
            << "history" << Json::object({{"params", 2}}) << true;
    }

    void failed_saves() {
        QFETCH(QString, which);
        QFETCH(Json, record);
        QFETCH(bool, folder_replaced);
        Env env;
        auto store = env.store();
        const bool history = which == QLatin1String("history");
        Record first = rec(R"({"id": "1", "params": 1})");
        // The two functions return different types, so the second result is turned into void to
        // let the conditional expression compile.
        history ? store->add_to_history(first) : void(store->add_to_favorites(first));
        const QByteArray before = read_file(env.path(which));
        // With a plain file at the folder's path, the folder can neither be used nor be created
        // again, so the save has to fail.
        if (folder_replaced) {
            QVERIFY(QDir(env.home.data()).removeRecursively());
            write_file(env.home.data(), "a file");
        }
        env.log.clear();

        Record bad = tronvel::make_record(record);
        history ? store->add_to_history(bad) : void(store->add_to_favorites(bad));

        const QStringList lines = env.log.messages();
        QCOMPARE(lines.size(), 1);
        const QString prefix =
            history ? QStringLiteral("main - ERROR - Ошибка сохранения истории: ")
                    : QStringLiteral("main - ERROR - Ошибка сохранения избранного: ");
        // Something has to follow the prefix, because a line without a reason would not help the
        // user; its wording depends on the system.
        QVERIFY2(lines[0].startsWith(prefix) && lines[0].size() > prefix.size(),
                 qPrintable(lines[0]));
        // The change stays in memory; the old file stays whole.
        QCOMPARE((history ? store->history : store->favorites).front(), bad);
        // Where the folder was replaced, the old file went with it, so there is nothing to
        // compare.
        if (!folder_replaced) {
            QCOMPARE(read_file(env.path(which)), before);
            QCOMPARE(QDir(env.home.data()).entryList(QDir::Files).size(), 1);  // no temporary left
        }
    }

    void records_that_are_not_maps() {
        Env env;
        auto store = env.store();
        env.log.clear();
        // A list, a null pointer and a plain text are refused one after the other, and each
        // refusal leaves one log line.
        store->add_to_history(tronvel::make_record(Json::array()));
        store->add_to_history(nullptr);
        QVERIFY(!store->add_to_favorites(tronvel::make_record(Json("text"))));
        QVERIFY(store->history.empty() && store->favorites.empty());
        QCOMPARE(env.log.messages().size(), 3);
        // A refused record does not lead to a save, so the history file is not even created.
        QVERIFY(!QFileInfo::exists(env.history_path()));
    }

private:
    // Used by construction() to find the line that carries the folder. If it differed from the
    // text in construction_data(), that line would be checked as a mere prefix and the path in it
    // would no longer be compared.
    static QString folder_line_prefix() {
        return QStringLiteral("main - INFO - Файлы пользователя сохраняются в: ");
    }
};

// The store needs no windows, so the main function without a GUI is enough and the tests run
// without a display.
QTEST_GUILESS_MAIN(TestHistoryManager)
#include "test_history_manager.moc"
