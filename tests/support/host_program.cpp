/*
 * Starts a program of the host, feeds it input and collects its output, error text and exit code
 * in a Run. Two routes lead there: QProcess, or under Wine a generated shell script whose streams
 * and exit status pass through files in a temporary folder. The Wine check picks the route at each
 * call, and the path conversions rest on functions looked up by name in Wine's own libraries. A
 * Run fills up in stages, so an early return leaves its flags showing how far things got.
 */
#include "support/host_program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace host_program {

namespace {

#ifdef Q_OS_WIN
// Functions that only Wine's system libraries have, as their own type (a
// copy, not a cast: GetProcAddress's generic type fits no real one).
template <typename Function>
Function wine_function(const wchar_t* dll, const char* name) {
    // Finds only a library already loaded and takes no reference, so nothing is released. A
    // missing library or export ends as a null function, which callers must test before calling.
    const HMODULE module = GetModuleHandleW(dll);
    const FARPROC found = module ? GetProcAddress(module, name) : nullptr;
    static_assert(sizeof(Function) == sizeof(found), "a function is a function pointer");
    Function function = nullptr;
    std::memcpy(&function, &found, sizeof function);
    return function;
}

// The Windows name of a Unix path; empty when there is none.
QString dos_path(const QString& unix_path) {
    using DosName = WCHAR*(CDECL*)(LPCSTR);
    const auto dos_name = wine_function<DosName>(L"kernel32.dll", "wine_get_dos_file_name");
    WCHAR* name = dos_name ? dos_name(unix_path.toUtf8().constData()) : nullptr;
    if (!name) return {};
    const QString out = QString::fromWCharArray(name);
    // Wine allocates the name on the process heap, so it is freed there, once copied.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// Quotes a word so that the shell takes it literally. A single quote closes the quoting, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
QByteArray shell_word(const QString& word) {
    QByteArray out = word.toUtf8();
    out.replace('\'', "'\\''");
    return '\'' + out + '\'';
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write_all(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

Run run_under_wine(const QString& program, const QStringList& args, const QByteArray& input,
                   int timeout_ms, const QStringList& environment) {
    Run run;
    QTemporaryDir dir;
    const auto file = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    const auto unix_file = [&file](const char* name) { return shell_word(path(file(name))); };
    QByteArray script = "PATH=/usr/bin:/bin; export PATH\n";
    for (const QString& setting : environment) script += "export " + shell_word(setting) + '\n';
    script +=
        "exec <" + unix_file("in") + " >" + unix_file("out") + " 2>" + unix_file("err") + '\n';
    script += shell_word(program);
    for (const QString& arg : args) script += ' ' + shell_word(arg);
    // The status file appears whole, when the program has ended.
    script += "\necho $? >" + unix_file("status.part") + " && mv " + unix_file("status.part") +
              ' ' + unix_file("status") + '\n';
    const QString shell = dos_path(QStringLiteral("/bin/sh"));
    if (!dir.isValid() || shell.isEmpty() || !write_all(file("in"), input) ||
        !write_all(file("run.sh"), script))
        return run;
    // CreateProcessW may write into its command line, hence a modifiable string and not a
    // constant.
    std::wstring command =
        L"\"" + shell.toStdWString() + L"\" \"" + path(file("run.sh")).toStdWString() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return run;
    // Only the shell is known to run here. A program it cannot find shows up later as exit code
    // 127, with the shell's message in err.
    run.started = true;
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(file("status"))) {
        if (clock.elapsed() > timeout_ms) return run;
        QThread::msleep(5);
    }
    // finished turns true only if the status file holds a number.
    run.exit_code = read_all(file("status")).trimmed().toInt(&run.finished);
    run.out = read_all(file("out"));
    run.err = read_all(file("err"));
    return run;
}
#endif

}  // namespace

QString Run::failure() const {
    if (!started) return QStringLiteral("could not start");
    if (!finished) return QStringLiteral("did not end by itself in time");
    // The error text goes in last, so a %1 inside it is not taken for a placeholder.
    return QStringLiteral("exit code %1: %2").arg(exit_code).arg(QString::fromUtf8(err));
}

bool under_wine() {
#ifdef Q_OS_WIN
    return wine_function<FARPROC>(L"ntdll.dll", "wine_get_version") != nullptr;
#else
    return false;
#endif
}

QString path(const QString& path) {
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!under_wine()) return native;
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unix_name = wine_function<UnixName>(L"kernel32.dll", "wine_get_unix_file_name");
    char* name = unix_name ? unix_name(reinterpret_cast<LPCWSTR>(native.utf16())) : nullptr;
    if (!name) return native;
    const QString out = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return out;
#else
    return path;
#endif
}

bool present(const QString& program) {
#ifdef Q_OS_WIN
    if (under_wine()) {
        const QString name = dos_path(program);
        return !name.isEmpty() && QFileInfo::exists(name);
    }
    // Looks up the bare name in PATH, as run() does: /usr/bin/python3 is searched for as python3.
    return !QStandardPaths::findExecutable(QFileInfo(program).fileName()).isEmpty();
#else
    return QFileInfo::exists(program);
#endif
}

Run run(const QString& program, const QStringList& args, const QByteArray& input, int timeout_ms,
        const QStringList& environment) {
#ifdef Q_OS_WIN
    if (under_wine()) return run_under_wine(program, args, input, timeout_ms, environment);
#endif
    Run run;
    QProcess p;
    if (!environment.isEmpty()) {
        // A set environment replaces the inherited one, so it starts from a copy of the current
        // one. Each setting splits at its first equals sign: A=b=c gives A the value b=c.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& setting : environment)
            env.insert(setting.section(QLatin1Char('='), 0, 0),
                       setting.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(env);
    }
#ifdef Q_OS_WIN
    p.start(QFileInfo(program).fileName(), args);  // from PATH on Windows itself
#else
    p.start(program, args);
#endif
    if (!p.waitForStarted()) return run;
    run.started = true;
    p.write(input);
    // Without the end of input, a program that reads to the end would wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    // A crash leaves finished false, so ok() fails whatever the exit code.
    run.finished = p.exitStatus() == QProcess::NormalExit;
    run.exit_code = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

}  // namespace host_program
