// Start-up of the whole shell process against a bare Qt program, side by
// side in one run. The shell runs from a copy of its executable with the
// seven bundled modules beside it and a temporary HOME holding 50 history
// records and 200 (or 10,000) favourites. Every program carries the start-up
// probe plug-in, which stamps the loop's first wait, the first wait after
// the main window's first paint and the first quiet wait (see
// startup_probe.cpp), then quits. One series hides every colour font from
// fontconfig: the toolkit's floor for emoji-laden text. Prints medians and
// the ratios, then where the start-up of the shell with seven modules goes,
// step by step, beside the bare window: the programs mark the end of each
// step in $TRONVEL_STARTUP_STEPS, the probe adds the first paint and the
// first quiet wait.
//
//   startup_runner [rounds [other-tronvel]]
//       QT_QPA_PLATFORM is passed on (default offscreen); TRONVEL_BENCH_KEEP=1
//       keeps the folders. other-tronvel, an executable of another build (a
//       copy kept from before a change), runs as one more series with this
//       build's modules, and its steps are printed beside. It takes the
//       fonts folder beside it when there is one, this build's otherwise.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_data.h"

extern char** environ;

namespace {

qint64 now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Run {
    double loop_ms = 0;     // spawn to the loop's first wait
    double frame_ms = 0;    // spawn to the first wait after the first paint
    double idle_ms = 0;     // spawn to the first quiet wait
    double rss_mib = 0;     // peak resident set
    int window_paints = 0;  // paint events of the main window, to the quiet wait
    // Each step's name and its end, ms from the spawn, in the order reached.
    std::vector<std::pair<std::string, double>> steps;
    bool ok = false;
};

// Runs `program` with the environment plus `extra` ("NAME=value"), which
// replaces any entry of the same name.
Run run_once(const QString& program, const QStringList& args, const QStringList& extra,
             const QString& stamp, const QString& steps) {
    QFile::remove(stamp);
    QFile::remove(steps);
    std::vector<std::string> env_strings;
    for (const QString& e : extra) env_strings.push_back(e.toStdString());
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const QString& x : extra) replaced |= x.toStdString().rfind(name, 0) == 0;
        if (!replaced) env_strings.push_back(entry);
    }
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
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);

    QFile file(stamp);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !file.open(QIODevice::ReadOnly))
        return run;
    const QList<QByteArray> stamps = file.readAll().trimmed().split(' ');
    if (stamps.size() != 5) return run;
    const qint64 loop = stamps[0].toLongLong(), paint = stamps[1].toLongLong(),
                 frame = stamps[2].toLongLong(), idle = stamps[3].toLongLong();
    if (loop <= start || paint <= start || frame < loop || frame < paint || idle < frame)
        return run;
    QFile marks(steps);
    if (marks.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : marks.readAll().split('\n')) {
            const int space = line.indexOf(' ');
            if (space <= 0) continue;
            run.steps.emplace_back(line.mid(space + 1).toStdString(),
                                   (line.left(space).toLongLong() - start) / 1e6);
        }
    }
    run.steps.emplace_back("first paint begins", (paint - start) / 1e6);
    run.steps.emplace_back("first paint done, loop waits", (frame - start) / 1e6);
    run.steps.emplace_back("first quiet wait", (idle - start) / 1e6);
    // The first paint may come inside a step (the splash's finish waits for
    // the window to be exposed).
    std::stable_sort(run.steps.begin(), run.steps.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    run.loop_ms = (loop - start) / 1e6;
    run.frame_ms = (frame - start) / 1e6;
    run.idle_ms = (idle - start) / 1e6;
    run.rss_mib = usage.ru_maxrss / 1024.0;
    run.window_paints = stamps[4].toInt();
    run.ok = true;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A program folder: a copy of the shell (`executable`) with the named bundled
// modules.
bool make_shell(const QString& build, const QString& executable, const QString& bin,
                const QStringList& modules) {
    const QString shell = bin + QStringLiteral("/tronvel");
    if (!QDir().mkpath(bin) || !QFile::copy(executable, shell)) return false;
    QFile(shell).setPermissions(QFile(shell).permissions() | QFileDevice::ExeOwner);
    // The bundled emoji font, when the build made one, travels with the program;
    // a kept executable with a fonts folder beside it brings its own.
    const QDir beside(QFileInfo(executable).absolutePath() + QStringLiteral("/fonts"));
    const QDir fonts(beside.exists(QStringLiteral("fonts.conf"))
                         ? beside.path()
                         : build + QStringLiteral("/fonts"));
    for (const QString& name : fonts.entryList(QDir::Files)) {
        QDir().mkpath(bin + QStringLiteral("/fonts"));
        if (!QFile::copy(fonts.filePath(name), bin + QStringLiteral("/fonts/") + name))
            return false;
    }
    for (const QString& folder : modules) {
        const QString to = bin + QStringLiteral("/modules/") + folder;
        if (!QDir().mkpath(to) || !QFile::copy(build + QStringLiteral("/modules/") + folder +
                                                   QStringLiteral("/module.so"),
                                               to + QStringLiteral("/module.so")))
            return false;
    }
    return true;
}

// A fontconfig file that keeps the current configuration and hides every
// colour font.
bool write_hiding_config(const QString& path) {
    const QString current = qEnvironmentVariable("FONTCONFIG_FILE", QStringLiteral("fonts.conf"));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QStringLiteral("<?xml version=\"1.0\"?>\n"
                                     "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                     "<fontconfig>\n"
                                     "  <include ignore_missing=\"no\">%1</include>\n"
                                     "  <selectfont><rejectfont><pattern>\n"
                                     "    <patelt name=\"color\"><bool>true</bool></patelt>\n"
                                     "  </pattern></rejectfont></selectfont>\n"
                                     "</fontconfig>\n")
                          .arg(current.toHtmlEscaped())
                          .toUtf8()) > 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QString build = QStringLiteral(TRONVEL_BINARY_DIR);
    const QString this_shell = build + QStringLiteral("/tronvel");
    const QString other_shell = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"));

    QTemporaryDir tmp;
    // Kept for profiling one program by hand.
    if (qEnvironmentVariableIsSet("TRONVEL_BENCH_KEEP")) {
        tmp.setAutoRemove(false);
        std::fprintf(stderr, "folders kept in %s\n", qPrintable(tmp.path()));
    }
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString home_10k = tmp.filePath(QStringLiteral("home_10k"));
    const QStringList seven{"veltran", "merilan", "tarisvel", "dizorat",
                            "ordium",  "flotisa", "kartuna"};
    const QString bin7 = tmp.filePath(QStringLiteral("bin7")),
                  bin1 = tmp.filePath(QStringLiteral("bin1")),
                  bin_other = tmp.filePath(QStringLiteral("bin_other"));
    const QString hiding = tmp.filePath(QStringLiteral("no-colour-fonts.conf"));
    if (!bench_data::write_home(home, 50, 200) || !bench_data::write_home(home_10k, 50, 10000) ||
        !make_shell(build, this_shell, bin7, seven) ||
        !make_shell(build, this_shell, bin1, {"veltran"}) ||
        (!other_shell.isEmpty() && !make_shell(build, other_shell, bin_other, seven)) ||
        !write_hiding_config(hiding)) {
        std::fprintf(stderr, "cannot set up the programs and their folders under %s\n",
                     qPrintable(tmp.path()));
        return 1;
    }
    const QString bare = build + QStringLiteral("/startup_bare");
    const QString stamp = tmp.filePath(QStringLiteral("stamp"));
    const QString steps = tmp.filePath(QStringLiteral("steps"));
    const QStringList probe{
        QStringLiteral("QT_PLUGIN_PATH=") + build + QStringLiteral("/bench_plugins"),
        QStringLiteral("QT_QPA_GENERIC_PLUGINS=tronvelprobe"),
        QStringLiteral("TRONVEL_BENCH_STAMP=") + stamp,
        QStringLiteral("TRONVEL_STARTUP_STEPS=") + steps};
    const QStringList at_home = probe + QStringList{QStringLiteral("HOME=") + home};
    const QString shell7 = bin7 + QStringLiteral("/tronvel");

    struct Series {
        Series(const char* name, QString run, QStringList arguments, QStringList environment)
            : label(name),
              program(std::move(run)),
              args(std::move(arguments)),
              env(std::move(environment)) {}
        const char* label;
        QString program;
        QStringList args;
        QStringList env;
        std::vector<double> loop, frame, idle, rss, paints;
        // Per step: its end and its length (from the step before), ms.
        std::vector<std::string> step_names;
        std::map<std::string, std::vector<double>> step_end, step_length;
    };
    std::vector<Series> series{
        {"bare Qt, one maximised QMainWindow", bare, {}, at_home},
        {"bare Qt + splash finish()", bare, {QStringLiteral("--splash")}, at_home},
        {"Тронвел, 1 module, 50+200", bin1 + QStringLiteral("/tronvel"), {}, at_home},
        {"Тронвел, 7 modules, 50+200", shell7, {}, at_home},
        {"Тронвел, 7 modules, 50+200, no colour font",
         shell7,
         {},
         at_home + QStringList{QStringLiteral("FONTCONFIG_FILE=") + hiding}},
        {"Тронвел, 7 modules, 50+10000",
         shell7,
         {},
         probe + QStringList{QStringLiteral("HOME=") + home_10k}},
    };
    if (!other_shell.isEmpty()) {
        series.emplace_back("other build, 7 modules, 50+200",
                            bin_other + QStringLiteral("/tronvel"), QStringList(), at_home);
        series.emplace_back("other build, 7 modules, 50+10000",
                            bin_other + QStringLiteral("/tronvel"), QStringList(),
                            probe + QStringList{QStringLiteral("HOME=") + home_10k});
    }
    // A warm-up round (it also fills fontconfig's cache in the temporary
    // HOMEs), then the measured rounds interleaved, every other one in the
    // reverse order: a program that always follows the same one (say, the
    // one with the long list) is measured a little slower or quicker.
    for (Series& s : series) run_once(s.program, s.args, s.env, stamp, steps);
    for (int r = 0; r < rounds; ++r) {
        for (size_t i = 0; i < series.size(); ++i) {
            Series& s = series[r % 2 ? series.size() - 1 - i : i];
            const Run run = run_once(s.program, s.args, s.env, stamp, steps);
            if (!run.ok) {
                std::fprintf(stderr, "%s did not come to a quiet event loop\n", s.label);
                return 1;
            }
            s.loop.push_back(run.loop_ms);
            s.frame.push_back(run.frame_ms);
            s.idle.push_back(run.idle_ms);
            s.rss.push_back(run.rss_mib);
            s.paints.push_back(run.window_paints);
            double before = 0;
            for (const auto& [name, end] : run.steps) {
                if (!s.step_end.count(name)) s.step_names.push_back(name);
                s.step_end[name].push_back(end);
                s.step_length[name].push_back(end - before);
                before = end;
            }
        }
    }

    std::printf("platform %s, %d rounds, medians\n", qPrintable(platform), rounds);
    std::printf("%-48s %10s %10s %10s %12s %13s\n", "", "loop ms", "frame ms", "idle ms",
                "max RSS MiB", "window paints");
    for (const Series& s : series)
        std::printf("%-48s %10.1f %10.1f %10.1f %12.1f %13.0f\n", s.label, median(s.loop),
                    median(s.frame), median(s.idle), median(s.rss), median(s.paints));
    const auto idle = [&](int i) { return median(series[i].idle); };
    std::printf("start-up to idle, against the colour font hidden: %.2f (target <= 1.3)\n",
                idle(3) / idle(4));
    std::printf("start-up to idle, 10000 favourites against 200: %.2f (target <= 1.5)\n",
                idle(5) / idle(3));
    std::printf("peak memory over the bare window: %.1f MiB (target <= 16)\n",
                median(series[3].rss) - median(series[0].rss));
    std::printf("for reference, to idle against the bare window: %.2f; to the loop: %.2f\n",
                idle(3) / idle(0), median(series[3].loop) / median(series[0].loop));
    if (!other_shell.isEmpty())
        std::printf(
            "other build to idle against the bare window: %.2f; this build against the "
            "other: %.2f\n",
            idle(6) / idle(0), idle(3) / idle(6));
    if (!other_shell.isEmpty())
        std::printf(
            "other build, 10000 favourites against 200: %.2f; this build against the other "
            "with 10000: %.2f\n",
            idle(7) / idle(6), idle(5) / idle(7));

    // Where the start-up goes: each step's length, the median over the rounds
    // of its distance from the mark before it (the first from the spawn), and
    // the median of its end.
    const auto table = [&](const Series& shell, const Series& yardstick, const Series* other,
                           const char* against) {
        std::printf("\nwhere the start-up goes, %s against %s, ms\n", shell.label, yardstick.label);
        std::printf("%-36s %10s %10s %10s %10s", "step", "step", "ends at", against, "its end");
        std::printf(other ? " %10s %10s\n" : "\n", "other step", "other ends");
        const auto cell = [](const Series& s, const std::string& name) {
            const auto end = s.step_end.find(name);
            if (end == s.step_end.end()) return std::string(22, ' ');
            char text[32];
            std::snprintf(text, sizeof text, "%10.1f %10.1f", median(s.step_length.at(name)),
                          median(end->second));
            return std::string(text);
        };
        for (const std::string& name : shell.step_names)
            std::printf("%-36s %s %s %s\n", name.c_str(), cell(shell, name).c_str(),
                        cell(yardstick, name).c_str(), other ? cell(*other, name).c_str() : "");
    };
    const bool others = !other_shell.isEmpty();
    table(series[3], series[0], others ? &series[6] : nullptr, "bare step");
    // What the long list costs, step by step.
    table(series[5], series[3], others ? &series[7] : nullptr, "200 step");
    return 0;
}
