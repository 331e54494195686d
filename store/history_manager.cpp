#include "store/history_manager.h"

#include <tronvel/json_map.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/logging.h"
#include "base/user_folders.h"
#include "store/json_io.h"

namespace {

using tronvel::Json;
namespace logging = tronvel::logging;

const Json& null_json() {
    static const Json value;
    return value;
}

// A member of a record; null when the record is not a map or lacks the key.
const Json& member_of(const HistoryManager::Record& record, const char* key) {
    const Json* value = record ? tronvel::json_map::find(*record, key) : nullptr;
    return value ? *value : null_json();
}

QString two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Digits by hand: the stamps must not depend on the locale.
std::string stamp_id(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return (QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + two(d.month()) +
            two(d.day()) + two(h.hour()) + two(h.minute()) + two(h.second()))
        .toStdString();
}

std::string stamp_date(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return (two(d.day()) + QLatin1Char('.') + two(d.month()) + QLatin1Char('.') +
            QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ') +
            two(h.hour()) + QLatin1Char(':') + two(h.minute()))
        .toStdString();
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The file that `path` finally names, following links one by one; for a
// dangling link, where its target would be. The load, the set-aside and the
// save all act on it, so that a linked file is set aside where it lies and
// the link stays a link.
QString resolve_links(const QString& path) {
    QString real = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(real);
        if (!info.isSymLink()) break;
        const QString target = info.symLinkTarget();
        if (target.isEmpty()) break;
        real = target;
    }
    return real;
}

QString system_reason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// What stands at `real` when it is not a regular file, for the messages.
QString not_regular(const QString& real) {
    return QStringLiteral("%1 не обычный файл").arg(native(real));
}

QString too_large(const QString& real) {
    return QStringLiteral("%1 больше %2 МиБ")
        .arg(native(real))
        .arg(HistoryManager::MAX_FILE_SIZE >> 20);
}

}  // namespace

const HistoryManager::ListFile HistoryManager::HISTORY_TEXTS = {
    "Ошибка загрузки истории: ", "Ошибка сохранения истории: ",
    "Прежний файл истории сохранён под именем: ",
    "⚠️ Не удалось сохранить историю: "};
const HistoryManager::ListFile HistoryManager::FAVORITES_TEXTS = {
    "Ошибка загрузки избранного: ", "Ошибка сохранения избранного: ",
    "Прежний файл избранного сохранён под именем: ",
    "⚠️ Не удалось сохранить избранное: "};

HistoryManager::HistoryManager(QObject* parent, Clock clock)
    : QObject(parent), clock_(std::move(clock)) {
    user_folder = native(QDir(tronvel::user_root_folder()).filePath(QStringLiteral("data")));
    if (!QDir().mkpath(user_folder))
        throw std::runtime_error(
            QStringLiteral("Не удалось создать папку данных: %1").arg(user_folder).toStdString());
    history_file = native(QDir(user_folder).filePath(QStringLiteral("recent_calculations.json")));
    favorites_file = native(QDir(user_folder).filePath(QStringLiteral("favorites.json")));

    history = load_history();
    favorites = load_favorites();

    logging::info(logging::MAIN,
                  QStringLiteral("Файлы пользователя сохраняются в: ") + user_folder);
    logging::info(logging::MAIN,
                  QStringLiteral("Загружено записей истории: %1").arg(history.size()));
    logging::info(logging::MAIN, QStringLiteral("Загружено избранного: %1").arg(favorites.size()));
}

HistoryManager::RecordList HistoryManager::load_history() {
    return load_file(history_file, HISTORY_TEXTS, history_unreadable_);
}

HistoryManager::RecordList HistoryManager::load_favorites() {
    return load_file(favorites_file, FAVORITES_TEXTS, favorites_unreadable_);
}

void HistoryManager::save_history() {
    last_save_error_.clear();
    save_file(history, history_file, HISTORY_TEXTS, history_unreadable_);
    history_save_error_ = last_save_error_;
}

void HistoryManager::save_favorites() {
    last_save_error_.clear();
    save_file(favorites, favorites_file, FAVORITES_TEXTS, favorites_unreadable_);
    favorites_save_error_ = last_save_error_;
}

HistoryManager::RecordList HistoryManager::load_file(const QString& path, const ListFile& texts,
                                                     bool& unreadable) {
    unreadable = false;
    const QString real = resolve_links(path);
    const QFileInfo info(real);
    if (!info.exists()) return {};

    auto fail = [&](const QString& why) {
        logging::error(logging::MAIN, QString::fromUtf8(texts.load_error) + why);
        unreadable = true;
        return RecordList();
    };

    // Only a regular file is read: a pipe would wait for a writer forever
    // and a device such as /dev/zero never ends.
    if (!info.isFile()) return fail(not_regular(real));
    if (info.size() > MAX_FILE_SIZE) return fail(too_large(real));
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without waiting and checked again on the open file, in case
    // something else took the file's place since it was looked at.
    const int fd = ::open(QFile::encodeName(real).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("не удалось открыть %1: %2").arg(native(real), system_reason()));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(not_regular(real));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(
            QStringLiteral("не удалось открыть %1: %2").arg(native(real), file.errorString()));
    }
#else
    file.setFileName(real);
    if (!file.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("не удалось открыть %1: %2").arg(native(real), file.errorString()));
#endif
    // Read in pieces rather than trusting the size: the file may change
    // under us. The buffer is not cleared first (the read fills what is
    // used) and has the reader's padding, so that it is read where it lies.
    constexpr qint64 kChunk = 1 << 20;
    const size_t pad = tronvel::json_io::PARSE_PADDING;
    std::unique_ptr<char[]> buffer;
    size_t capacity = 0;
    size_t size = 0;
    QString read_error;
    auto read_all = [&] {
        size = 0;
        for (;;) {
            if (capacity - size < kChunk + pad) {
                // Room for the last, empty read too, so that a file of the
                // size it had needs no second buffer.
                const size_t want = std::max(
                    capacity * 2,
                    static_cast<size_t>(std::min(std::max<qint64>(file.size(), 0), MAX_FILE_SIZE) +
                                        kChunk) +
                        pad);
                std::unique_ptr<char[]> bigger(new char[want]);
                if (size) std::memcpy(bigger.get(), buffer.get(), size);
                buffer = std::move(bigger);
                capacity = want;
            }
            const qint64 got = file.read(buffer.get() + size, kChunk);
            if (got < 0) {
                read_error =
                    QStringLiteral("ошибка чтения %1: %2").arg(native(real), file.errorString());
                return false;
            }
            size += static_cast<size_t>(got);
            if (got == 0) return true;
            if (static_cast<qint64>(size) > MAX_FILE_SIZE) {
                read_error = too_large(real);
                return false;
            }
        }
    };
    if (!read_all()) return fail(read_error);
    tronvel::json_io::ParseResult parsed = tronvel::json_io::parse_in_place(buffer.get(), size);
    if (parsed.huge_number) {
        // Rare: a number near the double limit; the reader needs the bytes
        // as they were, read again.
        if (!file.seek(0) || !read_all())
            return fail(
                read_error.isEmpty()
                    ? QStringLiteral("ошибка чтения %1: %2").arg(native(real), file.errorString())
                    : read_error);
        parsed = tronvel::json_io::parse(buffer.get(), size);
    }
    buffer.reset();
    if (!parsed.value) return fail(parsed.error);
    if (!parsed.value->is_array()) {
        // Valid JSON but no list: nothing to show, yet it is the user's
        // file, so it is set aside like an unreadable one.
        unreadable = true;
        return {};
    }
    RecordList list;
    auto& elements = parsed.value->get_ref<Json::array_t&>();
    list.reserve(elements.size());
    for (Json& element : elements) list.push_back(tronvel::make_record(std::move(element)));
    return list;
}

void HistoryManager::report_save_failure(const ListFile& texts, const QString& detail,
                                         const QString& reason) {
    logging::error(logging::MAIN, QString::fromUtf8(texts.save_error) + detail);
    last_save_error_ = reason.isEmpty() ? detail : reason;
    if (last_save_error_.isEmpty()) last_save_error_ = QStringLiteral("неизвестная ошибка");
    emit save_failed(QString::fromUtf8(texts.status) + reason);
}

void HistoryManager::save_file(const RecordList& list, const QString& path, const ListFile& texts,
                               bool& unreadable) {
    auto fail = [&](const QString& detail, const QString& reason) {
        report_save_failure(texts, detail, reason);
    };

    // The data folder may have been removed while the program runs.
    if (!QFileInfo::exists(user_folder) && !QDir().mkpath(user_folder))
        return fail(QStringLiteral("не удалось создать папку %1").arg(user_folder),
                    QStringLiteral("не удалось создать папку %1").arg(user_folder));

    const QString real = resolve_links(path);
    const QFileInfo info(real);
    if (info.exists() && !info.isFile()) {
        // A folder standing at the path itself is set aside like an
        // unreadable file, since no file opens over it. Anything else (a
        // pipe, a device, a folder reached through a link) is not ours to
        // rename or replace.
        if (!info.isDir() || QFileInfo(path).isSymLink())
            return fail(not_regular(real) + QStringLiteral(", он оставлен как есть"),
                        not_regular(real));
        if (!set_aside(real, texts)) return;
        unreadable = false;
    }

    // A temporary file in the same folder, renamed into place only when
    // the whole list is written: a crash, a kill, a full disk or a value that
    // JSON cannot hold leaves the old file as it was.
    QSaveFile file(real);
    if (!file.open(QIODevice::WriteOnly)) {
        const QString why = file.errorString();
        return fail(QStringLiteral("не удалось открыть %1: %2").arg(native(real), why), why);
    }
    bool written = false;
    // The system's own reason for the first write that failed: the buffered
    // device reports some of them as "Unknown error".
    QString write_error;
    try {
        written = tronvel::json_io::dump_list_to(
            list, tronvel::json_io::platform_newline(), 1 << 20, [&](std::string& piece) {
                const qint64 size = static_cast<qint64>(piece.size());
                errno = 0;
                if (file.write(piece.data(), size) == size && file.flush()) return true;
                write_error = errno ? system_reason() : file.errorString();
                return false;
            });
    } catch (const std::exception& e) {
        file.cancelWriting();
        return fail(QString::fromUtf8(e.what()), QString::fromUtf8(e.what()));
    }
    if (!written) {
        file.cancelWriting();
        return fail(QStringLiteral("ошибка записи %1: %2").arg(native(real), write_error),
                    write_error);
    }

    if (unreadable) {
        if (!set_aside(real, texts)) return;  // the temporary file is discarded
        unreadable = false;
    }
    errno = 0;
    if (!file.commit()) {
        const QString why = errno ? system_reason() : file.errorString();
        return fail(QStringLiteral("ошибка записи %1: %2").arg(native(real), why), why);
    }
}

bool HistoryManager::set_aside(const QString& path, const ListFile& texts) {
    QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return true;  // gone meanwhile: nothing to keep

    const QDateTime t = now();
    const QString base = path + QStringLiteral(".broken-") +
                         QString::fromStdString(stamp_id(t)).insert(8, QLatin1Char('-'));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = base + QStringLiteral("-%1").arg(n);

    QFile file(path);
    if (!file.rename(target)) {
        const QString why = file.errorString();
        report_save_failure(
            texts,
            QStringLiteral("не удалось переименовать прежний файл %1: %2").arg(native(path), why),
            QStringLiteral("не удалось переименовать прежний файл: ") + why);
        return false;
    }
    logging::warning(logging::MAIN, QString::fromUtf8(texts.set_aside) + native(target));
    return true;
}

void HistoryManager::add_to_history(const Record& calculation) {
    if (!calculation || !calculation->is_object()) {
        logging::error(
            logging::MAIN,
            QStringLiteral("Ошибка сохранения истории: запись не является JSON-объектом"));
        return;
    }
    // A newest entry that is not a map counts as one without params.
    if (!history.empty() && tronvel::json_io::values_equal(member_of(history.front(), "params"),
                                                           member_of(calculation, "params")))
        return;

    const QDateTime t = now();
    (*calculation)["id"] = stamp_id(t);
    (*calculation)["date"] = stamp_date(t);
    history.insert(history.begin(), calculation);
    if (history.size() > static_cast<size_t>(HISTORY_LIMIT)) history.resize(HISTORY_LIMIT);
    save_history();
}

bool HistoryManager::add_to_favorites(const Record& calculation) {
    if (!calculation || !calculation->is_object()) {
        logging::error(
            logging::MAIN,
            QStringLiteral("Ошибка сохранения избранного: запись не является JSON-объектом"));
        return false;
    }
    // A missing id, and any entry that is not a map, count as a null id.
    const Json& id = member_of(calculation, "id");
    for (const Record& favorite : favorites)
        if (tronvel::json_io::values_equal(member_of(favorite, "id"), id)) return false;

    (*calculation)["favorite"] = true;
    favorites.insert(favorites.begin(), calculation);
    save_favorites();
    return true;
}

namespace {

void remove_by_id(HistoryManager::RecordList& list, const std::string& calc_id) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const HistoryManager::Record& r) {
                                  const Json& id = member_of(r, "id");
                                  return id.is_string() &&
                                         id.get_ref<const std::string&>() == calc_id;
                              }),
               list.end());
}

}  // namespace

void HistoryManager::remove_from_favorites(const std::string& calc_id) {
    remove_by_id(favorites, calc_id);
    save_favorites();
}

void HistoryManager::remove_from_history(const std::string& calc_id) {
    remove_by_id(history, calc_id);
    save_history();
}

void HistoryManager::clear_history() {
    history.clear();
    save_history();
}

void HistoryManager::clear_favorites() {
    favorites.clear();
    save_favorites();
}
