// The score file: round trip, broken files set aside, odd things at the path.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <sys/types.h>
#endif

#include "score_file.h"
#include "support/test_support.h"
#include "support/tmpfs_mount.h"

using namespace kartuna;

namespace {

// Creates the folders on the way and replaces what the file held. A failed QVERIFY in here leaves
// just this helper: the failure is recorded, but the calling test runs on.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// AllEntries takes in folders, which can be set aside too, and System adds pipes and dangling
// links, which Qt otherwise leaves out of a listing.
QStringList set_aside_files(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("kartuna_score.json.broken-*")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden);
}

#if defined(Q_OS_UNIX)
// lstat looks at the entry itself, so a link to a pipe is not reported as a pipe. Nothing is
// opened, since opening a pipe with no writer would block.
QString kind_of(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return QStringLiteral("none");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("fifo");
    return QFileInfo(path).isDir() ? QStringLiteral("folder") : QStringLiteral("file");
}
#endif

}  // namespace

// Each test works in a temporary root folder of its own. Saved scores are read back through a
// second ScoreFile on the same path, which shows what reached the disk and not what the first
// object remembers.
class TestKartunaScoreFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void round_trip();
    void missing_folder_and_no_root();
    void broken_file_is_set_aside_data();
    void broken_file_is_set_aside();
    void folder_at_the_path();
    void odd_targets_are_left_alone_data();
    void odd_targets_are_left_alone();
    void link_is_followed();
    void set_asides_never_collide();

private:
    std::unique_ptr<QTemporaryDir> root_;
    QString path_;
};

// QtTest calls this before each test function and each data row. Assigning the new folder destroys
// the previous QTemporaryDir and its contents, so no row sees the score of the one before.
void TestKartunaScoreFile::init() {
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    path_ = ScoreFile::path_in(root_->path());
}

void TestKartunaScoreFile::round_trip() {
    QCOMPARE(path_, root_->path() + QStringLiteral("/data/kartuna_score.json"));
    ScoreFile file(path_);
    QCOMPARE(file.load(), Score());
    const Score score{7, 12, 3};
    QVERIFY(file.save(score));
    QCOMPARE(ScoreFile(path_).load(), score);

    // Plain JSON that another reader takes too.
    const QJsonObject object = QJsonDocument::fromJson(read(path_)).object();
    // The default of -1 keeps a missing or non-numeric count from passing as 0.
    QCOMPARE(object.value(QLatin1String("wins")).toInt(-1), 7);
    QCOMPARE(object.value(QLatin1String("losses")).toInt(-1), 12);
    QCOMPARE(object.value(QLatin1String("draws")).toInt(-1), 3);

    // A later save replaces it whole, and leaves no temporary file behind.
    QVERIFY(file.save(Score{8, 12, 3}));
    QCOMPARE(ScoreFile(path_).load(), (Score{8, 12, 3}));
    QCOMPARE(QDir(root_->path() + QStringLiteral("/data")).entryList(QDir::Files),
             QStringList{QStringLiteral("kartuna_score.json")});
}

void TestKartunaScoreFile::missing_folder_and_no_root() {
    const QString deep = root_->path() + QStringLiteral("/нет/такой/папки/kartuna_score.json");
    ScoreFile file(deep);
    QCOMPARE(file.load(), Score());
    QVERIFY(!QFileInfo::exists(deep));  // loading creates nothing
    QVERIFY(file.save(Score{1, 0, 0}));
    QCOMPARE(ScoreFile(deep).load(), (Score{1, 0, 0}));

    // Without a user root folder the score stays in memory.
    QCOMPARE(ScoreFile::path_in(QString()), QString());
    // Braces, because with round brackets this line would declare a function instead of an object.
    ScoreFile nowhere{QString()};
    QCOMPARE(nowhere.load(), Score());
    QVERIFY(!nowhere.save(Score{1, 0, 0}));
}

void TestKartunaScoreFile::broken_file_is_set_aside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("system_locale");
    // Zero bytes are not the same as no file: an absent file is just a zero score, an empty one is
    // set aside.
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // A locale with digits of its own still names the set-aside file in 0 to 9.
    QTest::newRow("Arabic locale") << QByteArray("{wins: 1}") << QByteArray("ar_EG.UTF-8");
    QTest::newRow("not JSON") << QByteArray("{wins: 1}") << QByteArray();
    QTest::newRow("cut off") << QByteArray("{\"wins\": 3, \"losses\": 2, \"dr") << QByteArray();
    QTest::newRow("not UTF-8") << QByteArray("{\"wins\": 3, \"\xff\xfe\": 1}") << QByteArray();
    QTest::newRow("a list") << QByteArray("[3, 2, 1]") << QByteArray();
    // A file with two good counts is still refused whole; the 3 wins are not carried over.
    QTest::newRow("a count missing") << QByteArray("{\"wins\": 3, \"losses\": 2}") << QByteArray();
    QTest::newRow("negative") << QByteArray("{\"wins\": -1, \"losses\": 2, \"draws\": 0}")
                              << QByteArray();
    QTest::newRow("fraction") << QByteArray("{\"wins\": 2.5, \"losses\": 2, \"draws\": 0}")
                              << QByteArray();
    QTest::newRow("text") << QByteArray("{\"wins\": \"3\", \"losses\": 2, \"draws\": 0}")
                          << QByteArray();
    QTest::newRow("beyond int") << QByteArray("{\"wins\": 1e30, \"losses\": 2, \"draws\": 0}")
                                << QByteArray();
    // 20000 opening brackets must end as a refused file. A parser that recursed without a limit
    // could run out of stack here.
    QTest::newRow("nested deep") << QByteArray(20000, '[') << QByteArray();
    // The text after the blanks is a valid score, so size alone can be the reason for refusal. The
    // + binds tighter than <<, so blanks and text form one column value.
    QTest::newRow("too large") << QByteArray(ScoreFile::kMaxBytes, ' ') +
                                      "{\"wins\": 1, \"losses\": 2, \"draws\": 3}"
                               << QByteArray();
}

void TestKartunaScoreFile::broken_file_is_set_aside() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, system_locale);
    TEST_SUPPORT_UNDER_SYSTEM_LOCALE(system_locale);
    write(path_, bytes);
    ScoreFile file(path_);
    QCOMPARE(file.load(), Score());

    // Set aside whole, under the suffix, before anything could overwrite it.
    const QString folder = QFileInfo(path_).absolutePath();
    const QStringList aside = set_aside_files(folder);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(file.set_aside_path(), folder + QLatin1Char('/') + aside.first());
    QVERIFY(QRegularExpression(QStringLiteral("^kartuna_score\\.json\\.broken-[0-9]{8}-[0-9]{6}$"))
                .match(aside.first())
                .hasMatch());
    QCOMPARE(read(file.set_aside_path()), bytes);
    QVERIFY(!QFileInfo::exists(path_));

    // The score starts again and is saved beside the old file.
    QVERIFY(file.save(Score{0, 1, 0}));
    QCOMPARE(ScoreFile(path_).load(), (Score{0, 1, 0}));
    QCOMPARE(read(file.set_aside_path()), bytes);
}

void TestKartunaScoreFile::folder_at_the_path() {
    // mkpath makes a folder where the score file belongs, with a subfolder inside that shows
    // whether the whole tree was moved.
    QVERIFY(QDir().mkpath(path_ + QStringLiteral("/inside")));
    ScoreFile file(path_);
    QCOMPARE(file.load(), Score());
    QVERIFY(QFileInfo(file.set_aside_path() + QStringLiteral("/inside")).isDir());
    QVERIFY(file.save(Score{2, 2, 2}));
    QCOMPARE(ScoreFile(path_).load(), (Score{2, 2, 2}));
}

// What is no regular file is neither read nor renamed nor replaced (a link
// to the user's music folder once became "Music.broken-…" with a score file
// in its place); a full disk keeps the old score (it once emptied the file).
void TestKartunaScoreFile::odd_targets_are_left_alone_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a folder") << "folder link";
    QTest::newRow("pipe") << "fifo";
    QTest::newRow("link to a pipe") << "fifo link";
    QTest::newRow("full disk") << "full";
}

void TestKartunaScoreFile::odd_targets_are_left_alone() {
#if defined(Q_OS_LINUX)
    QFETCH(QString, kind);
    const QString data = QFileInfo(path_).absolutePath();
    QVERIFY(QDir().mkpath(data));
    // The bare pipe sits at the score path itself; the two link kinds use Music, to which a link
    // is made further down. The full disk needs no target.
    const QString target = kind == "fifo" ? path_ : root_->path() + QStringLiteral("/Music");
    // Declared outside the branches so that the mount object is still alive for the checks at the
    // end.
    std::unique_ptr<test_support::TmpfsMount> disk;
    if (kind == "folder link") {
        QVERIFY(QDir().mkpath(target));
        write(target + QStringLiteral("/song.ogg"), "la");
    } else if (kind.startsWith("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else {
        disk = std::make_unique<test_support::TmpfsMount>(data, 64);
        if (!disk->ok()) QSKIP("cannot mount a tmpfs here (needs root)");
        QVERIFY(ScoreFile(path_).save(Score{3, 4, 5}));
        QFile filler(data + QStringLiteral("/filler"));
        // Unbuffered, so that write itself reports the full disk and ends the loop at the first
        // short or failed write; a buffered file could accept blocks that have no room.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (filler.write(QByteArray(4096, 'x')) == 4096) {
        }
    }
    if (kind.endsWith("link")) QVERIFY(QFile::link(target, path_));
    // The snapshot is taken after the set-up, so a difference later is the work of load or save.
    const QStringList before =
        QDir(root_->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    ScoreFile file(path_);
    // Opening a pipe for reading waits for a writer, so a plain open here would hang the test. The
    // full disk can still be read and gives the old score.
    QCOMPARE(file.load(), kind == "full" ? (Score{3, 4, 5}) : Score());  // and never hangs
    QVERIFY(!file.save(Score{4, 4, 5}));
    QVERIFY(set_aside_files(data).isEmpty());
    QVERIFY(set_aside_files(root_->path()).isEmpty());
    QCOMPARE(QDir(root_->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             before);
    if (kind == "folder link") {
        QCOMPARE(read(target + QStringLiteral("/song.ogg")), QByteArray("la"));
        QVERIFY(QFileInfo(path_).isSymLink());
    }
    if (kind.startsWith("fifo")) QCOMPARE(kind_of(target), QStringLiteral("fifo"));
    if (kind == "full") QCOMPARE(ScoreFile(path_).load(), (Score{3, 4, 5}));
#else
    QSKIP("pipes, links and tmpfs are a Linux matter here");
#endif
}

void TestKartunaScoreFile::link_is_followed() {
#if defined(Q_OS_UNIX)
    // The user keeps the score elsewhere and links it in: reading, setting
    // aside and saving all act on the file the link names.
    const QString real = root_->path() + QStringLiteral("/elsewhere/score.json");
    write(real, "{\"wins\": 4, \"losses\": 5, \"draws\": 6}");
    QVERIFY(QDir().mkpath(QFileInfo(path_).absolutePath()));
    QVERIFY(QFile::link(real, path_));

    ScoreFile file(path_);
    QCOMPARE(file.load(), (Score{4, 5, 6}));
    QVERIFY(file.save(Score{5, 5, 6}));
    // A save that renamed a new file onto the link's own path would have replaced the link by a
    // plain file.
    QVERIFY(QFileInfo(path_).isSymLink());
    QCOMPARE(ScoreFile(real).load(), (Score{5, 5, 6}));

    write(real, "broken");
    ScoreFile again(path_);
    QCOMPARE(again.load(), Score());
    // The file is renamed in its own folder and the link now points at nothing; the save below has
    // to create the target again through it.
    QVERIFY(again.set_aside_path().startsWith(real + QStringLiteral(".broken-")));
    QVERIFY(again.save(Score{0, 0, 1}));
    QCOMPARE(ScoreFile(path_).load(), (Score{0, 0, 1}));
    QVERIFY(QFileInfo(path_).isSymLink());
#else
    QSKIP("symbolic links are a Unix matter here");
#endif
}

void TestKartunaScoreFile::set_asides_never_collide() {
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        // The stamp in the name goes down to seconds and three rounds can fall within one, so a
        // name already taken must not be used again. Numbered contents tie each set-aside file to
        // its round.
        const QByteArray bytes = "broken " + QByteArray::number(i);
        write(path_, bytes);
        ScoreFile file(path_);
        file.load();
        QCOMPARE(read(file.set_aside_path()), bytes);
        names << file.set_aside_path();
    }
    names.removeDuplicates();
    QCOMPARE(names.size(), 3);
}

QTEST_GUILESS_MAIN(TestKartunaScoreFile)
#include "test_kartuna_score_file.moc"
