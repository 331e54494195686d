#include "base/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace tronvel::logging {
namespace {

struct State {
    std::mutex lock;  // Qt may report from its own threads
    std::unique_ptr<QFile> file;
    std::map<int, Sink> sinks;
    int next_handle = 1;
    QtMessageHandler previous_handler = nullptr;
};

State& state() {
    static State s;
    return s;
}

const char* level_name(Level level) {
    switch (level) {
        case Level::Info:
            return "INFO";
        case Level::Warning:
            return "WARNING";
        case Level::Error:
            return "ERROR";
    }
    return "INFO";
}

// Opens `path` for appending only when it is a regular file (or does not
// exist yet): a named pipe without a reader would block start-up for good,
// and a device is no log. Returns an empty string or the reason.
QString open_regular(QFile& file, const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that opening a pipe fails or returns at once; the
    // check is made on what was opened, not on the name.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == ENXIO) return QStringLiteral("это не обычный файл");
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("это не обычный файл");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) return QStringLiteral("это не обычный файл");
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return file.errorString();
    return {};
#endif
}

void emit_line(State& s, const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    if (s.file) {
        s.file->write(bytes);
        s.file->flush();
    }
    for (const auto& [handle, sink] : s.sinks) sink(line);
}

// Set while a record is being written: anything Qt reports from inside the
// writing itself goes to standard error alone instead of looping back.
thread_local bool writing = false;

void qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (writing) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    Level level = Level::Info;
    switch (type) {
        case QtDebugMsg: {
            // Below the log's threshold: left to the console as Qt prints it.
            const QtMessageHandler previous = state().previous_handler;
            if (previous) previous(type, context, text);
            return;
        }
        case QtInfoMsg:
            level = Level::Info;
            break;
        case QtWarningMsg:
            level = Level::Warning;
            break;
        case QtCriticalMsg:
        case QtFatalMsg:
            level = Level::Error;
            break;
    }
    const QString category = QString::fromLatin1(context.category ? context.category : "default");
    write(MAIN, level,
          category == QLatin1String("default") ? text : category + QStringLiteral(": ") + text);
}

}  // namespace

bool configure(const QString& log_file) {
    auto file = std::make_unique<QFile>();
    const QString why = open_regular(*file, log_file);
    {
        State& s = state();
        std::lock_guard<std::mutex> hold(s.lock);
        s.file = why.isEmpty() ? std::move(file) : nullptr;
    }
    if (!why.isEmpty()) {
        error(MAIN,
              QStringLiteral("Не удалось открыть файл журнала %1: %2. Журнал пишется только в "
                             "стандартный поток ошибок")
                  .arg(QDir::toNativeSeparators(log_file), why));
        return false;
    }
    return true;
}

void route_qt_messages() {
    const QtMessageHandler previous = qInstallMessageHandler(qt_message);
    if (previous != qt_message) state().previous_handler = previous;
}

void log_uncaught_exceptions() {
    std::set_terminate([] {
        QString what = QStringLiteral("причина неизвестна");
        if (const std::exception_ptr caught = std::current_exception()) {
            try {
                std::rethrow_exception(caught);
            } catch (const std::exception& e) {
                what = QString::fromUtf8(e.what());
            } catch (...) {
                what = QStringLiteral("исключение неизвестного рода");
            }
        }
        write(MAIN, Level::Error,
              QStringLiteral("Программа остановлена необработанным исключением: ") + what);
        std::_Exit(EXIT_FAILURE);
    });
}

QString format_line(const QDateTime& when, const char* channel, Level level,
                    const QString& message) {
    // The C locale's digits, whatever the desktop's locale writes.
    return QLocale::c().toString(when, QStringLiteral("yyyy-MM-dd HH:mm:ss,zzz")) +
           QStringLiteral(" - ") + QString::fromUtf8(channel) + QStringLiteral(" - ") +
           QString::fromLatin1(level_name(level)) + QStringLiteral(" - ") + message;
}

void write(const char* channel, Level level, const QString& message) {
    const QString line = format_line(QDateTime::currentDateTime(), channel, level, message);
    if (writing) {  // a sink that logs: no second turn through the lock
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        return;
    }
    State& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    struct Writing {
        Writing() { writing = true; }
        ~Writing() { writing = false; }
    } mark;
    emit_line(s, line);
}

int add_sink(Sink sink) {
    State& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    const int handle = s.next_handle++;
    s.sinks.emplace(handle, std::move(sink));
    return handle;
}

void remove_sink(int handle) {
    State& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.sinks.erase(handle);
}

void shutdown() {
    State& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.file.reset();
}

}  // namespace tronvel::logging
