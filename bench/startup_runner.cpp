// Start-up of the whole shell process against a bare Qt program, side by
// side in one run. The shell runs from a copy of its executable with the
// seven bench test modules beside it (one of them quits the application as
// soon as the event loop runs) and a temporary HOME holding 50 history
// records and 200 favourites. Prints medians and the ratios.
//
//   startup_runner [rounds]     (QT_QPA_PLATFORM is passed on; default offscreen)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

qint64 now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Run {
    double loop_ms = 0;  // spawn to the running event loop
    double exit_ms = 0;  // spawn to process exit
    double rss_mib = 0;  // peak resident set
    bool ok = false;
};

Run run_once(const QString& program, const QStringList& args, const QString& home,
             const QString& stamp) {
    QFile::remove(stamp);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("HOME=", 0) == 0 || entry.rfind("TRONVEL_BENCH_STAMP=", 0) == 0) continue;
        env_strings.push_back(entry);
    }
    env_strings.push_back("HOME=" + home.toStdString());
    env_strings.push_back("TRONVEL_BENCH_STAMP=" + stamp.toStdString());
    if (!std::getenv("QT_QPA_PLATFORM")) env_strings.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> env;
    for (std::string& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);

    std::vector<std::string> arg_strings{program.toStdString()};
    for (const QString& a : args) arg_strings.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    Run run;
    const qint64 start = now_ns();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const qint64 end = now_ns();
    posix_spawn_file_actions_destroy(&actions);

    QFile file(stamp);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !file.open(QIODevice::ReadOnly))
        return run;
    const qint64 loop = file.readAll().trimmed().toLongLong();
    if (loop <= start) return run;
    run.loop_ms = (loop - start) / 1e6;
    run.exit_ms = (end - start) / 1e6;
    run.rss_mib = usage.ru_maxrss / 1024.0;
    run.ok = true;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QJsonObject record(int i, bool favourite) {
    QJsonObject params{{"distance", 120 + i}, {"tonnage", 20.0 + i % 7}, {"rate_per_ton", 350.5},
                       {"fuel_price", 61.2},  {"consumption", 32.0},     {"trips", 1 + i % 3}};
    QJsonObject r{{"module", i % 2 ? QStringLiteral("📦 Мерилан") : QStringLiteral("🚛 Вельтран")},
                  {"description", QStringLiteral("Рейс №%1: Екатеринбург — Челябинск").arg(i)},
                  {"result", QStringLiteral("Итого: %1 ₽").arg(15000 + i * 37)},
                  {"params", params},
                  {"id", QStringLiteral("202603141%1").arg(i, 5, 10, QLatin1Char('0'))},
                  {"date", QStringLiteral("14.03.2026 15:30")}};
    if (favourite) r.insert(QStringLiteral("favorite"), true);
    return r;
}

bool write_store(const QString& path, int count, bool favourites) {
    QJsonArray list;
    for (int i = 0; i < count; ++i) list.append(record(i, favourites));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(list).toJson(QJsonDocument::Indented)) > 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString build = QStringLiteral(TRONVEL_BINARY_DIR);
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));

    QTemporaryDir tmp;
    const QString bin = tmp.filePath(QStringLiteral("bin"));
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString data = home + QStringLiteral("/Documents/Тронвел/data");
    QDir().mkpath(data);
    QDir().mkpath(bin);
    const QString shell = bin + QStringLiteral("/tronvel");
    if (!QFile::copy(build + QStringLiteral("/tronvel"), shell)) {
        std::fprintf(stderr, "cannot copy %s/tronvel\n", qPrintable(build));
        return 1;
    }
    QFile(shell).setPermissions(QFile(shell).permissions() | QFileDevice::ExeOwner);
    const QDir modules(build + QStringLiteral("/test_modules/bench"));
    int copied = 0;
    for (const QString& folder : modules.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir().mkpath(bin + QStringLiteral("/modules/") + folder);
        copied +=
            QFile::copy(modules.filePath(folder + QStringLiteral("/module.so")),
                        bin + QStringLiteral("/modules/") + folder + QStringLiteral("/module.so"));
    }
    if (copied != 7 ||
        !write_store(data + QStringLiteral("/recent_calculations.json"), 50, false) ||
        !write_store(data + QStringLiteral("/favorites.json"), 200, true)) {
        std::fprintf(stderr, "cannot set up the shell's folders (%d modules)\n", copied);
        return 1;
    }
    // The same shell with the quitting module alone: what the other six add.
    const QString bin1 = tmp.filePath(QStringLiteral("bin1"));
    const QString shell1 = bin1 + QStringLiteral("/tronvel");
    if (!QDir().mkpath(bin1 + QStringLiteral("/modules/veltran")) || !QFile::copy(shell, shell1) ||
        !QFile::copy(modules.filePath(QStringLiteral("veltran/module.so")),
                     bin1 + QStringLiteral("/modules/veltran/module.so"))) {
        std::fprintf(stderr, "cannot set up the one-module shell\n");
        return 1;
    }
    const QString bare = build + QStringLiteral("/startup_bare");
    const QString stamp = tmp.filePath(QStringLiteral("stamp"));

    struct Series {
        const char* label;
        QString program;
        QStringList args;
        std::vector<double> loop, exit, rss;
    };
    std::vector<Series> series{
        {"bare Qt, one maximised QMainWindow", bare, {}, {}, {}, {}},
        {"bare Qt + splash finish()", bare, {QStringLiteral("--splash")}, {}, {}, {}},
        {"Тронвел, 1 module, 50+200 records", shell1, {}, {}, {}, {}},
        {"Тронвел, 7 modules, 50+200 records", shell, {}, {}, {}, {}},
    };
    // A warm-up round, then the measured rounds interleaved.
    for (Series& s : series) run_once(s.program, s.args, home, stamp);
    for (int r = 0; r < rounds; ++r) {
        for (Series& s : series) {
            const Run run = run_once(s.program, s.args, home, stamp);
            if (!run.ok) {
                std::fprintf(stderr, "%s failed to reach its event loop\n", s.label);
                return 1;
            }
            s.loop.push_back(run.loop_ms);
            s.exit.push_back(run.exit_ms);
            s.rss.push_back(run.rss_mib);
        }
    }

    std::printf("platform %s, %d rounds, medians\n", qPrintable(platform), rounds);
    std::printf("%-38s %12s %12s %12s\n", "", "to loop ms", "to exit ms", "max RSS MiB");
    for (const Series& s : series)
        std::printf("%-38s %12.1f %12.1f %12.1f\n", s.label, median(s.loop), median(s.exit),
                    median(s.rss));
    const Series& base = series[0];
    const Series& app = series[3];
    std::printf("ratio to loop: %.2f (target <= 1.5)\n", median(app.loop) / median(base.loop));
    std::printf("ratio to exit: %.2f\n", median(app.exit) / median(base.exit));
    std::printf("RSS difference: %.1f MiB (target <= 15)\n", median(app.rss) - median(base.rss));
    return 0;
}
