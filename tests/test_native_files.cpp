// Files and paths in the platform's own form, under folders with Cyrillic
// names: the line ends of the store's files (CR LF on Windows), the paths the
// log names (backslashes on Windows), the user root under the profile's
// Documents, and every file the shell reads or writes reached through a
// non-ASCII path. The same checks run on Linux with the Linux forms.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <exception>

#include "app/startup.h"
#include "base/settings.h"
#include "base/user_folders.h"
#include "store/history_manager.h"
#include "support/test_support.h"

using tronvel::Json;

namespace {

#ifdef Q_OS_WIN
const QByteArray kNewline = "\r\n";
const QChar kSeparator = QLatin1Char('\\');
const QChar kForeign = QLatin1Char('/');
#else
const QByteArray kNewline = "\n";
const QChar kSeparator = QLatin1Char('/');
const QChar kForeign = QLatin1Char('\\');
#endif

QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A home folder whose own name and whose user root are both Cyrillic.
class CyrillicHome {
public:
    CyrillicHome() : home_(QDir(dir_.path()).filePath(QStringLiteral("Пётр Иванов"))) {
        QDir().mkpath(home_);
        tronvel::testing::set_home_folder(home_);
    }
    ~CyrillicHome() { tronvel::testing::set_home_folder(QString()); }
    QString home() const { return home_; }
    QString root() const { return QDir(home_).filePath(QStringLiteral("Documents/Тронвел")); }

private:
    QTemporaryDir dir_;
    QString home_;
};

// Every line of `bytes` ends in the platform's line end, and there is more
// than one line.
bool lines_end_natively(const QByteArray& bytes) {
    const QList<QByteArray> parts = bytes.split('\n');
    if (parts.size() < 3) return false;
    for (int i = 0; i + 1 < parts.size(); ++i)
        if (parts[i].endsWith('\r') != (kNewline == "\r\n")) return false;
    return !parts.last().contains('\r');
}

}  // namespace

class TestNativeFiles : public QObject {
    Q_OBJECT

private slots:
    void user_root_is_under_the_profile_documents();
    void store_files_use_native_line_ends_and_read_back();
    void unreadable_file_is_set_aside_under_a_cyrillic_path();
    void log_names_native_paths_and_is_written_there();
    void export_into_a_cyrillic_folder();
};

void TestNativeFiles::user_root_is_under_the_profile_documents() {
    // The account's own home: the profile folder on Windows.
    const QString root = tronvel::user_root_folder();
#ifdef Q_OS_WIN
    const QString profile = qEnvironmentVariable("USERPROFILE");
    QVERIFY(!profile.isEmpty());
    QCOMPARE(root, QDir::toNativeSeparators(profile) + QStringLiteral("\\Documents\\Тронвел"));
#else
    QCOMPARE(root, QDir::homePath() + QStringLiteral("/Documents/Тронвел"));
#endif
    QVERIFY2(!root.contains(kForeign), qPrintable(root));
}

void TestNativeFiles::store_files_use_native_line_ends_and_read_back() {
    CyrillicHome home;
    test_support::LogCapture log;
    const Json record = Json::parse(R"({"module": "🚛 Вельтран", "description": "Москва — Казань",
        "result": "1 234,50 ₽", "params": {"distance": 820, "rate": 45.5, "note": "a\nb"}})");
    {
        HistoryManager store;
        QCOMPARE(store.history_file,
                 QDir::toNativeSeparators(home.root() +
                                          QStringLiteral("/data/recent_calculations.json")));
        store.add_to_history(tronvel::make_record(record));
        QVERIFY(store.add_to_favorites(store.get_all_history().front()));
    }
    for (const char* name : {"recent_calculations.json", "favorites.json"}) {
        const QByteArray bytes =
            read_file(home.root() + QStringLiteral("/data/") + QLatin1String(name));
        QVERIFY2(lines_end_natively(bytes), bytes.constData());
        // The line end inside the text stays an escape.
        QVERIFY2(bytes.contains(R"("a\nb")"), bytes.constData());
    }
    HistoryManager again;
    QCOMPARE(int(again.get_all_history().size()), 1);
    QCOMPARE(int(again.get_favorites().size()), 1);
    const Json& back = *again.get_all_history().front();
    for (const char* key : {"module", "description", "result", "params"})
        QCOMPARE(QString::fromStdString(back[key].dump()),
                 QString::fromStdString(record[key].dump()));
}

void TestNativeFiles::unreadable_file_is_set_aside_under_a_cyrillic_path() {
    CyrillicHome home;
    test_support::LogCapture log;
    const QString data = home.root() + QStringLiteral("/data");
    QVERIFY(QDir().mkpath(data));
    QFile broken(data + QStringLiteral("/favorites.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("[{\"id\": ");
    broken.close();
    HistoryManager store;
    QVERIFY(store.add_to_favorites(tronvel::make_record(Json::parse(R"({"module": "x"})"))));
    QStringList aside =
        QDir(data).entryList({QStringLiteral("favorites.json.broken-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(read_file(data + QLatin1Char('/') + aside.first()), QByteArray("[{\"id\": "));
}

void TestNativeFiles::log_names_native_paths_and_is_written_there() {
    CyrillicHome home;
    test_support::LogCapture log;
    tronvel::start_logging();
    const QString logs = QDir::toNativeSeparators(home.root() + QStringLiteral("/logs"));
    QVERIFY2(
        log.messages().contains(QStringLiteral("main - INFO - Логи будут сохраняться в: ") + logs),
        qPrintable(log.messages().join('\n')));
    QVERIFY2(logs.contains(kSeparator + QStringLiteral("Documents") + kSeparator),
             qPrintable(logs));
    QVERIFY2(!logs.contains(kForeign), qPrintable(logs));
    tronvel::logging::shutdown();
    const QString text =
        QString::fromUtf8(read_file(logs + kSeparator + QStringLiteral("tronvel.log")));
    QVERIFY2(text.contains(QStringLiteral("Логи будут сохраняться в: ") + logs), qPrintable(text));
}

void TestNativeFiles::export_into_a_cyrillic_folder() {
    if (!tronvel::EXCEL_AVAILABLE) QSKIP("built without the spreadsheet writer");
    CyrillicHome home;
    test_support::LogCapture log;
    HistoryManager store;
    store.add_to_history(
        tronvel::make_record(Json::parse(R"({"module": "📦 Мерилан", "result": "1 т"})")));
    const QString folder = home.home() + QStringLiteral("/Выгрузки за март");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/история расчётов.xlsx");
    // The store's export fails by throwing; the failure is the writer's message.
    try {
        store.export_to_excel(path);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             QStringList{QStringLiteral("история расчётов.xlsx")});
    QVERIFY(read_file(path).startsWith("PK\x03\x04"));
}

QTEST_MAIN(TestNativeFiles)
#include "test_native_files.moc"
