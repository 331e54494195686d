/*
 * Writes each log record as one formatted line to standard error, then to the log file if one is
 * open, then to the registered sinks. The file, the sinks and the handle counter live in one
 * shared State. Records written before configure succeeds, or after shutdown, still reach standard
 * error and the sinks.
 */
#include "app/logging.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <map>
#include <memory>

namespace tronvel::logging {
namespace {

struct State {
    std::unique_ptr<QFile> file;
    std::map<int, Sink> sinks;
    int next_handle = 1;
};

// Built on the first call, so logging works whatever the order in which other static objects are
// set up.
State& state() {
    static State s;
    return s;
}

const char* level_name(Level level) {
    switch (level) {
        case Level::Info: return "INFO";
        case Level::Warning: return "WARNING";
        case Level::Error: return "ERROR";
    }
    return "INFO";
}

}  // namespace

bool configure(const QString& log_file) {
    auto file = std::make_unique<QFile>(log_file);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QByteArray why = QStringLiteral("Не удалось открыть файл журнала %1: %2")
                                   .arg(log_file, file->errorString())
                                   .toUtf8();
        std::fprintf(stderr, "%s\n", why.constData());
        std::fflush(stderr);
        // A failed switch also closes the file used before, so records do not go on landing in the
        // old log.
        state().file.reset();
        return false;
    }
    state().file = std::move(file);
    return true;
}

QString format_line(const QDateTime& when, const char* channel, Level level,
                    const QString& message) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")) + QStringLiteral(" - ") +
           QString::fromUtf8(channel) + QStringLiteral(" - ") +
           QString::fromLatin1(level_name(level)) + QStringLiteral(" - ") + message;
}

void write(const char* channel, Level level, const QString& message) {
    const QString line = format_line(QDateTime::currentDateTime(), channel, level, message);
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    State& s = state();
    if (s.file) {
        s.file->write(bytes);
        // Flushed after every record, so the lines written so far are not lost in Qt's buffer if
        // the process dies.
        s.file->flush();
    }
    // Sinks get the line without the newline, in order of their handles, which is the order they
    // were added.
    for (const auto& [handle, sink] : s.sinks) sink(line);
}

int add_sink(Sink sink) {
    State& s = state();
    const int handle = s.next_handle++;
    s.sinks.emplace(handle, std::move(sink));
    return handle;
}

void remove_sink(int handle) { state().sinks.erase(handle); }

void shutdown() { state().file.reset(); }

}  // namespace tronvel::logging
