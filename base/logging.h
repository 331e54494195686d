#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace tronvel::logging {

enum class Level { Info, Warning, Error };

// Channels of the shell.
inline constexpr const char* MAIN = "main";
inline constexpr const char* MODULE_MANAGER = "module_manager";

// Sends every record from now on to `log_file` (UTF-8, appended) as well as
// to standard error. Only a regular file is opened: for anything else (a
// named pipe, a device, a folder) or a file that cannot be opened it writes
// an ERROR line and returns false; logging then goes on to standard error
// alone.
bool configure(const QString& log_file);

// Sends Qt's own messages and plug-ins' qInfo/qWarning/qCritical to the log
// on `main` (INFO, WARNING, ERROR; qFatal as ERROR before Qt ends the
// process). qDebug stays below the threshold and goes to Qt's console
// output as before.
void route_qt_messages();

// Logs an exception that nothing caught (a module's destructor throwing at
// exit, say) as an ERROR on `main` before the process ends, instead of an
// abort without a word.
void log_uncaught_exceptions();

// Formats one record: "2026-03-14 15:30:05,042 - main - INFO - message".
QString format_line(const QDateTime& when, const char* channel, Level level,
                    const QString& message);

void write(const char* channel, Level level, const QString& message);
inline void info(const char* channel, const QString& m) {
    write(channel, Level::Info, m);
}
inline void warning(const char* channel, const QString& m) {
    write(channel, Level::Warning, m);
}
inline void error(const char* channel, const QString& m) {
    write(channel, Level::Error, m);
}

// Tests and tools listen to the formatted lines; returns a handle for
// remove_sink. Standard error and the file still receive every line.
using Sink = std::function<void(const QString& line)>;
int add_sink(Sink sink);
void remove_sink(int handle);

// Ends file output (tests use it between simulated runs).
void shutdown();

}  // namespace tronvel::logging
