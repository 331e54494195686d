// Start-up: the log line layout, the order of the start-up lines, the user
// folders, and the program itself writing and appending its log.

#include "app/logging.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/user_folders.h"
#include "shell/main_window.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString read_text(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Runs the program under `home` until it reports that it is running, then
// ends it. Returns what it wrote to standard error.
QString run_program_once(const QString& home,
                         const QByteArray& until = QByteArrayLiteral("Программа запущена")) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    // Another working folder: the plug-in folder must not depend on it.
    p.setWorkingDirectory(QFileInfo(home).isDir() ? home : QDir::tempPath());
    p.start(QStringLiteral(TRONVEL_BINARY_DIR "/tronvel"), QStringList());
    if (!p.waitForStarted(10000)) return {};
    QByteArray err;
    QElapsedTimer t;
    t.start();
    while (!err.contains(until) && t.elapsed() < 20000) {
        p.waitForReadyRead(200);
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
    void log_line_layout();
    void start_up_lines_in_order_data();
    void start_up_lines_in_order();
    void ensure_directories_under_empty_home();
    void program_appends_its_log();
    void unwritable_log_goes_to_stderr();
    void no_user_folders_is_reported();
};

void TestStartup::log_line_layout() {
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

    tronvel::start_logging();
    tronvel::fix_excel_availability(writer);
    QCOMPARE(tronvel::EXCEL_AVAILABLE, writer);
    {
        MainWindow window(modules.path());
    }
    tronvel::logging::shutdown();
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
        expected << QStringLiteral("main - WARNING - libxlsxwriter не установлен. Экспорт в Excel "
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
    const int manager_line = got.indexOf(QRegularExpression(QStringLiteral("^module_manager - INFO - Путь к модулям: .*")));
    const int counts_line = got.indexOf(QRegularExpression(QStringLiteral("^main - INFO - Загружено избранного: .*")));
    QVERIFY(counts_line > 0);
    QVERIFY(manager_line > counts_line);
    QCOMPARE(got.last(), QStringLiteral("main - INFO - Программа запущена"));
    QCOMPARE(got.count(QStringLiteral("module_manager - INFO - ModuleManager инициализирован")), 1);

    // Every line carries the time stamp layout in front.
    const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - )"));
    for (const QString& line : log.lines()) QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));

    // The same lines went to the log file.
    const QString file_text = read_text(QDir(root).filePath(QStringLiteral("logs/tronvel.log")));
    for (const QString& line : log.lines()) QVERIFY(file_text.contains(line));
}

void TestStartup::ensure_directories_under_empty_home() {
    test_support::TempHome home;
    QVERIFY(!QDir(home.path() + QStringLiteral("/Documents")).exists());
    test_support::LogCapture log;
    const QString root = ensure_directories();
    QCOMPARE(root, QDir::toNativeSeparators(home.root()));
    for (const char* name : {"logs", "exports", "data", "temp"})
        QVERIFY2(QDir(root + QLatin1Char('/') + QLatin1String(name)).exists(), name);
    QCOMPARE(log.messages().size(), 5);

    // With every folder there, the same five lines again.
    log.clear();
    QCOMPARE(ensure_directories(), root);
    QCOMPARE(log.messages().size(), 5);
    QVERIFY(log.messages().at(0).endsWith(QStringLiteral("/logs")));
    QVERIFY(log.messages().at(3).endsWith(QStringLiteral("/temp")));
}

void TestStartup::program_appends_its_log() {
    test_support::TempHome home;
    const QString first = run_program_once(home.path());
    QVERIFY2(first.contains(QStringLiteral(" - main - INFO - Программа запущена")), qPrintable(first));
    const QString log_path = home.root() + QStringLiteral("/logs/tronvel.log");
    const QString after_first = read_text(log_path);
    QVERIFY(after_first.contains(QStringLiteral("Логи будут сохраняться в: ")));

    // The plug-in folder line names `modules` beside the executable although
    // the program ran in another working folder.
    QVERIFY(first.contains(QStringLiteral("Поиск модулей будет в: ") +
                           QDir::toNativeSeparators(QStringLiteral(TRONVEL_BINARY_DIR "/modules")) +
                           QStringLiteral(" (папка должна существовать)")));

    run_program_once(home.path());
    const QString after_second = read_text(log_path);
    QVERIFY(after_second.startsWith(after_first));
    QCOMPARE(after_second.count(QStringLiteral("Программа запущена")), 2);
}

void TestStartup::unwritable_log_goes_to_stderr() {
    test_support::TempHome home;
    // A folder where the log file should be: the file cannot be opened.
    QVERIFY(QDir().mkpath(home.root() + QStringLiteral("/logs/tronvel.log")));
    const QString err = run_program_once(home.path());
    QVERIFY2(err.contains(QStringLiteral("Не удалось открыть файл журнала")), qPrintable(err));
    QVERIFY(err.contains(QStringLiteral("Программа запущена")));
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
