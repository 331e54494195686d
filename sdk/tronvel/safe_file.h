// Reading and writing a file of one's own so that nothing the user had is
// lost: the shell's lists and workbook, and any file a module keeps.
//
//   tronvel::SafeFile file(path);        // links followed once, to the real file
//   QByteArray bytes; QString why;
//   if (file.read(64 * 1024, &bytes, &why) == tronvel::SafeFile::Read::Failed)
//       file.set_aside(QDateTime::currentDateTime(), nullptr, &why);
//   if (!file.write(new_bytes, &why)) show(why);
//
// Only a regular file is read, and only up to a size. A write goes into a
// temporary file beside the target, checked at every step, flushed to the
// disk, read back and compared, and only then renamed over the target: a
// full disk, a kill or a failed check leaves the old file as it was. Nothing
// but a regular file (or nothing) is ever replaced or renamed, so a link to
// a folder or a pipe leaves that folder or pipe alone. The temporary names
// are short whatever the target's, so any name that fits the folder works.
// Texts are Russian, for the user.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

#if defined(_WIN32)
#include <io.h>
extern "C" __declspec(dllimport) int __stdcall MoveFileExW(const wchar_t*, const wchar_t*,
                                                           unsigned long);
extern "C" __declspec(dllimport) unsigned long __stdcall GetLastError(void);
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tronvel {

class SafeFile {
public:
    // Resolves `path` once: the read, the set-aside and the write all act on
    // the file it finally names (for a dangling link, where its target would
    // be), and a link stays a link.
    explicit SafeFile(const QString& path) : given_(path), real_(resolve(path)) {}

    const QString& given() const { return given_; }
    const QString& path() const { return real_; }
    // The bare cause of the last write that failed (the system's words where
    // it gave some), for a short line such as a status bar's.
    const QString& reason() const { return reason_; }

    // Anything at the real path, a dangling link included.
    bool exists() const {
        const QFileInfo info(real_);
        return info.exists() || info.isSymLink();
    }
    // A folder standing at the given path itself, not reached through a
    // link: no file of ours can open over it, and it is debris at our name.
    // A folder reached through a link is the user's and is left alone.
    bool folder_in_place() const {
        return !QFileInfo(given_).isSymLink() && QFileInfo(given_).isDir();
    }

    enum class Read { Missing, Ok, Failed };

    // Opens the file for reading if it is a regular file of at most
    // `max_size` bytes, for a reader that takes it in pieces of its own and
    // minds the size itself (the file may grow). Missing, Failed and the
    // reasons as for read().
    Read open_read(qint64 max_size, QFile* file, QString* why) const {
        const QFileInfo info(real_);
        if (!info.exists()) return Read::Missing;
        auto fail = [&](const QString& reason) {
            if (why) *why = reason;
            return Read::Failed;
        };
        // Checked before opening: a pipe would wait for a writer forever and
        // a device such as /dev/zero never ends.
        if (!info.isFile()) return fail(not_regular_text());
        if (info.size() > max_size) return fail(too_large_text(max_size));
#if defined(_WIN32)
        file->setFileName(real_);
        if (!file->open(QIODevice::ReadOnly))
            return fail(
                QStringLiteral("не удалось открыть %1: %2").arg(shown(), file->errorString()));
#else
        // Opened without waiting and checked again on the open file, in case
        // something else took the file's place since it was looked at.
        const int fd =
            ::open(QFile::encodeName(real_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return fail(QStringLiteral("не удалось открыть %1: %2").arg(shown(), system_text()));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return fail(not_regular_text());
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return fail(
                QStringLiteral("не удалось открыть %1: %2").arg(shown(), file->errorString()));
        }
#endif
        return Read::Ok;
    }

    // Reads the whole file if it is a regular file of at most `max_size`
    // bytes. Missing: nothing there. Failed: something is there that cannot
    // be read (not a regular file, too large, an error), with the reason.
    // `padding`: room the buffer keeps beyond the bytes, for a reader that
    // works in place.
    Read read(qint64 max_size, QByteArray* bytes, QString* why, qint64 padding = 0) const {
        bytes->clear();
        auto fail = [&](const QString& reason) {
            bytes->clear();
            if (why) *why = reason;
            return Read::Failed;
        };
        QFile file;
        const Read opened = open_read(max_size, &file, why);
        if (opened != Read::Ok) return opened;
        const qint64 size = file.size();
        // In pieces rather than trusting the size: the file may grow under us.
        constexpr qint64 kChunk = 1 << 20;
        // Room for the last, empty read too, so that the buffer never moves.
        bytes->reserve(static_cast<int>(std::min(size, max_size) + kChunk + padding));
        for (;;) {
            const qint64 have = bytes->size();
            const qint64 want = std::min(kChunk, max_size + 1 - have);
            bytes->resize(static_cast<int>(have + want));
            const qint64 got = file.read(bytes->data() + have, want);
            if (got < 0)
                return fail(
                    QStringLiteral("ошибка чтения %1: %2").arg(shown(), file.errorString()));
            bytes->resize(static_cast<int>(have + got));
            if (bytes->size() > max_size) return fail(too_large_text(max_size));
            if (got == 0) break;
        }
        if (bytes->capacity() < bytes->size() + padding)
            bytes->reserve(static_cast<int>(bytes->size() + padding));
        return Read::Ok;
    }

    // Renames what stands at the real path to "<name>.broken-<time>" (with
    // "-2", "-3"… when that is taken) and tells where in `where`. Only a
    // regular file, or a folder in place, is renamed; anything else is left
    // as it is and refused. Nothing there is success with `where` empty.
    bool set_aside(const QDateTime& when, QString* where, QString* why) const {
        if (where) where->clear();
        const QFileInfo info(real_);
        if (!info.exists() && !info.isSymLink()) return true;
        if (!info.isFile() && !folder_in_place()) {
            if (why) *why = not_regular_text() + QStringLiteral(", он оставлен как есть");
            return false;
        }
        const QString base = real_ + QStringLiteral(".broken-") +
                             QLocale::c().toString(when, QStringLiteral("yyyyMMdd-HHmmss"));
        QString target = base;
        for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
            target = base + QStringLiteral("-%1").arg(n);
        if (!QDir().rename(real_, target)) {
            if (why)
                *why =
                    QStringLiteral("не удалось переименовать %1: %2").arg(shown(), system_text());
            return false;
        }
        if (where) *where = target;
        return true;
    }

    // Where a write makes its temporary file, and a step just before the
    // replacement (say, setting the old file aside); both optional.
    struct Options {
        QString temp_folder;  // on the target's file system; default its folder
        std::function<bool(QString* why)> before_replace;
    };

    // What a streamed write hands its producer: every piece is written at
    // once and checked, and remembered by a digest for the read-back.
    class Out {
    public:
        bool write(const char* data, qint64 size) {
            if (!error_.isEmpty()) return false;
            qint64 done = 0;
            while (done < size) {
                errno = 0;
                const qint64 n = file_->write(data + done, size - done);
                if (n <= 0) {
                    error_ = device_error(*file_);
                    return false;
                }
                done += n;
            }
            digest_.add(data, static_cast<std::size_t>(size));
            size_ += size;
            return true;
        }
        bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }

    private:
        friend class SafeFile;
        explicit Out(QFile* file) : file_(file) {}
        QFile* file_;
        QString error_;
        qint64 size_ = 0;

        // Not cryptographic: it only has to notice bytes that differ.
        class Digest {
        public:
            void add(const char* p, std::size_t n) {
                while (n > 0 && fill_ > 0 && fill_ < 8) {
                    tail_[fill_++] = static_cast<unsigned char>(*p++);
                    --n;
                }
                if (fill_ == 8) {
                    mix_tail();
                }
                for (; n >= 8; p += 8, n -= 8) {
                    std::uint64_t w;
                    std::memcpy(&w, p, 8);
                    mix(w);
                }
                for (; n > 0; --n) tail_[fill_++] = static_cast<unsigned char>(*p++);
            }
            std::uint64_t value() const {
                Digest copy = *this;
                if (copy.fill_ > 0) {
                    std::memset(copy.tail_ + copy.fill_, 0, 8 - copy.fill_);
                    std::uint64_t w;
                    std::memcpy(&w, copy.tail_, 8);
                    copy.mix(w ^ (std::uint64_t(copy.fill_) << 56));
                }
                return copy.h_;
            }

        private:
            void mix_tail() {
                std::uint64_t w;
                std::memcpy(&w, tail_, 8);
                mix(w);
                fill_ = 0;
            }
            void mix(std::uint64_t w) {
                h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
                h_ ^= h_ >> 29;
            }
            std::uint64_t h_ = 0x84222325CBF29CE4ull;
            unsigned char tail_[8] = {};
            int fill_ = 0;
        };
        Digest digest_;
    };

    using Producer = std::function<bool(Out& out, QString* why)>;
    // Produces the temporary file at the path it is given by other means (a
    // library that writes files itself); the check then reads it back.
    using PathProducer = std::function<bool(const QString& temp, QString* why)>;
    using Check = std::function<bool(const QString& temp, QString* why)>;

    bool write(const QByteArray& bytes, QString* why, const Options& options = {}) const {
        return write_stream([&](Out& out, QString*) { return out.write(bytes); }, why, options);
    }

    bool write_stream(const Producer& produce, QString* why, const Options& options = {}) const {
        Temp temp;
        if (!begin(options, &temp, why)) return false;
        Out out(&temp.file);
        QString reason;
        bool ok = produce(out, &reason);
        if (!out.error_.isEmpty()) {
            ok = false;
            reason = out.error_;
        }
        if (!ok) return abandon(&temp, why, write_error_text(reason), reason);
        if (!sync(temp.file, &reason)) return abandon(&temp, why, write_error_text(reason), reason);
        if (!read_back(temp.path, out.size_, out.digest_.value(), &reason))
            return abandon(&temp, why, check_error_text(reason), reason);
        return finish(options, &temp, why);
    }

    bool write_by(const PathProducer& produce, const Check& check, QString* why,
                  const Options& options = {}) const {
        Temp temp;
        if (!begin(options, &temp, why)) return false;
#if defined(_WIN32)
        // The producer opens the file itself, and Windows refuses a second
        // writer while this one is open; the name stays taken by the file.
        temp.file.close();
#endif
        QString reason;
        if (!produce(temp.path, &reason))
            return abandon(&temp, why, write_error_text(reason), reason);
        {
            QFile written(temp.path);
            if (!written.open(QIODevice::ReadOnly)) reason = written.errorString();
            if (!written.isOpen() || !sync(written, &reason))
                return abandon(&temp, why, write_error_text(reason), reason);
        }
        if (check && !check(temp.path, &reason))
            return abandon(&temp, why, check_error_text(reason), reason);
        return finish(options, &temp, why);
    }

    // The prefix and suffix of the temporary files, for those who look.
    static QString temp_prefix() {
        return QStringLiteral(".tronvel-");
    }
    static QString temp_suffix() {
        return QStringLiteral(".tmp");
    }

    // The file that `path` finally names, following links one by one; for a
    // dangling link, where its target would be.
    static QString resolve(const QString& path) {
        QString real = QFileInfo(path).absoluteFilePath();
        for (int hops = 0; hops < 40; ++hops) {
            const QFileInfo info(real);
            if (!info.isSymLink()) break;
            const QString target = info.symLinkTarget();
            if (target.isEmpty()) break;
            real = target;
        }
        return real;
    }

private:
    struct Temp {
        QFile file;
        QString path;
    };

    QString shown() const {
        return QDir::toNativeSeparators(real_);
    }
    QString not_regular_text() const {
        return QStringLiteral("%1 не обычный файл").arg(shown());
    }
    QString too_large_text(qint64 max_size) const {
        return max_size >= (qint64(1) << 20)
                   ? QStringLiteral("%1 больше %2 МиБ").arg(shown()).arg(max_size >> 20)
                   : QStringLiteral("%1 больше %2 КиБ").arg(shown()).arg(max_size >> 10);
    }
    static QString system_text() {
        const int e = errno;
        return e ? QString::fromLocal8Bit(std::strerror(e)) : QStringLiteral("неизвестная ошибка");
    }
    static QString device_error(const QFile& file) {
        return errno ? system_text() : file.errorString();
    }

    bool fail(QString* why, const QString& text, const QString& reason) const {
        if (why) *why = text;
        reason_ = reason;
        return false;
    }
    QString write_error_text(const QString& reason) const {
        return QStringLiteral("ошибка записи %1: %2").arg(shown(), reason);
    }
    QString check_error_text(const QString& reason) const {
        return QStringLiteral("файл %1 записан с ошибкой (%2), прежний оставлен")
            .arg(shown(), reason);
    }

    bool begin(const Options& options, Temp* temp, QString* why) const {
        const QFileInfo info(real_);
        if (info.exists() && !info.isFile())
            return fail(why, not_regular_text(), QStringLiteral("не обычный файл"));
        constexpr QFile::Permissions kWrite =
            QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
        // Refused also for a superuser, who could write it: the mark is the
        // user's wish.
        if (info.exists() && !(info.permissions() & kWrite))
            return fail(why, QStringLiteral("%1 доступен только для чтения").arg(shown()),
                        QStringLiteral("файл доступен только для чтения"));
        const QString folder =
            options.temp_folder.isEmpty() ? info.absolutePath() : options.temp_folder;
        if (!QFileInfo(folder).isDir())
            return fail(
                why, QStringLiteral("папка %1 не существует").arg(QDir::toNativeSeparators(folder)),
                QStringLiteral("папка не существует"));
        remove_leftovers(folder);
        for (int attempt = 0; attempt < 16; ++attempt) {
            temp->path = QDir(folder).filePath(
                temp_prefix() +
                QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                         QLatin1Char('0')) +
                temp_suffix());
            temp->file.setFileName(temp->path);
            errno = 0;
            if (!temp->file.open(QIODevice::WriteOnly | QIODevice::NewOnly |
                                 QIODevice::Unbuffered)) {
                if (QFileInfo::exists(temp->path) || QFileInfo(temp->path).isSymLink())
                    continue;  // taken: another name
                return fail(
                    why,
                    QStringLiteral("не удалось записать %1: временный файл в папке "
                                   "%2 не создан: %3")
                        .arg(shown(), QDir::toNativeSeparators(folder), temp->file.errorString()),
                    temp->file.errorString());
            }
#if !defined(_WIN32)
            // Locked for as long as it is ours, so that another writer's
            // clean-up tells it from a leftover of a killed one; and checked
            // that the name still is this file, in case one removed it first.
            struct stat by_name {
            }, by_handle{};
            if (::flock(temp->file.handle(), LOCK_EX | LOCK_NB) != 0 ||
                ::stat(QFile::encodeName(temp->path).constData(), &by_name) != 0 ||
                ::fstat(temp->file.handle(), &by_handle) != 0 ||
                by_name.st_ino != by_handle.st_ino || by_name.st_dev != by_handle.st_dev) {
                temp->file.close();
                continue;
            }
#endif
            if (info.exists()) temp->file.setPermissions(info.permissions());
            return true;
        }
        const QString text = QStringLiteral("временный файл в папке %1 не создан")
                                 .arg(QDir::toNativeSeparators(folder));
        return fail(why, QStringLiteral("не удалось записать %1: ").arg(shown()) + text, text);
    }

    bool abandon(Temp* temp, QString* why, const QString& text, const QString& reason) const {
        temp->file.close();
        QFile::remove(temp->path);
        return fail(why, text, reason);
    }

    bool finish(const Options& options, Temp* temp, QString* why) const {
        QString reason;
        if (options.before_replace && !options.before_replace(&reason))
            return abandon(temp, why, reason, reason);
#if defined(_WIN32)
        temp->file.close();  // an open file cannot be moved
        if (!MoveFileExW(reinterpret_cast<const wchar_t*>(long_path(temp->path).utf16()),
                         reinterpret_cast<const wchar_t*>(long_path(real_).utf16()),
                         0x1 /* REPLACE_EXISTING */ | 0x8 /* WRITE_THROUGH */)) {
            // Say, the target is open in another program that does not
            // share it for deletion (a workbook open in a spreadsheet).
            const QString text = qt_error_string(static_cast<int>(GetLastError())).trimmed();
            return abandon(temp, why,
                           QStringLiteral("не удалось заменить %1: ").arg(shown()) + text, text);
        }
#else
        if (std::rename(QFile::encodeName(temp->path).constData(),
                        QFile::encodeName(real_).constData()) != 0) {
            const QString text = system_text();
            return abandon(temp, why,
                           QStringLiteral("не удалось заменить %1: ").arg(shown()) + text, text);
        }
        temp->file.close();
#endif
        return true;
    }

#if defined(_WIN32)
    // The "\\?\" form reaches paths beyond the 260 characters that the
    // plain form of the system's calls stops at (Qt's own calls use it too).
    static QString long_path(const QString& path) {
        const QString native =
            QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        if (native.startsWith(QLatin1String("\\\\?\\"))) return native;
        if (native.startsWith(QLatin1String("\\\\")))
            return QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
        return QStringLiteral("\\\\?\\") + native;
    }
#endif

    static bool sync(QFile& file, QString* why) {
        errno = 0;
        if (!file.flush()) {
            *why = device_error(file);
            return false;
        }
#if defined(_WIN32)
        if (file.openMode() & QIODevice::WriteOnly) {
            if (_commit(file.handle()) != 0) {
                *why = system_text();
                return false;
            }
        }
#else
        if (::fsync(file.handle()) != 0) {
            *why = system_text();
            return false;
        }
#endif
        return true;
    }

    static bool read_back(const QString& path, qint64 size, std::uint64_t digest, QString* why) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *why = file.errorString();
            return false;
        }
        Out::Digest again;
        QByteArray piece(1 << 20, Qt::Uninitialized);
        qint64 total = 0;
        for (;;) {
            const qint64 got = file.read(piece.data(), piece.size());
            if (got < 0) {
                *why = file.errorString();
                return false;
            }
            if (got == 0) break;
            again.add(piece.constData(), static_cast<std::size_t>(got));
            total += got;
        }
        if (total != size || again.value() != digest) {
            *why = QStringLiteral("прочитано не то, что записано");
            return false;
        }
        return true;
    }

    // Temporary files that a killed writer left: a live writer holds a lock
    // on its own (on Windows, keeps it open, which forbids removing it).
    static void remove_leftovers(const QString& folder) {
        const QDir dir(folder);
        const QStringList names = dir.entryList({temp_prefix() + QLatin1Char('*') + temp_suffix()},
                                                QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            const QString path = dir.filePath(name);
#if defined(_WIN32)
            QFile::remove(path);
#else
            const int fd = ::open(QFile::encodeName(path).constData(),
                                  O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
                QFile::remove(path);
            ::close(fd);
#endif
        }
    }

    QString given_;
    QString real_;
    mutable QString reason_;
};

// Qt's file dialogs keep their state in Qt's own settings file
// (QtProject.conf in the user's configuration folder). Something there that
// is no regular file (a pipe, a link to one, a folder) would hang or break
// the dialog: then this process keeps Qt's settings in a folder of its own.
// Call it before opening a file dialog.
inline void keep_qt_settings_usable() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QFileInfo conf(QDir(folder).filePath(QStringLiteral("QtProject.conf")));
    if (!conf.exists() || conf.isFile()) return;
    static QTemporaryDir own;  // for the rest of the process
    if (own.isValid())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, own.path());
}

// Whether a JSON text nests its lists and maps at most `limit` deep, told
// without parsing it: a reader that builds values recursively (or copies
// them) is refused a file nested a hundred thousand deep before it starts.
inline bool json_nesting_within(const QByteArray& text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (const char *p = text.constData(), *end = p + text.size(); p != end; ++p) {
        if (in_string) {
            if (*p == '\\') {
                if (++p == end) break;
            } else if (*p == '"') {
                in_string = false;
            }
        } else if (*p == '"') {
            in_string = true;
        } else if (*p == '[' || *p == '{') {
            if (++depth > limit) return false;
        } else if (*p == ']' || *p == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace tronvel
