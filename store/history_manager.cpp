#include "store/history_manager.h"

#include <tronvel/json_map.h>
#include <tronvel/safe_file.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/logging.h"
#include "base/user_folders.h"
#include "store/json_io.h"
#include "store/utf8.h"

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

// What stands at `real` when it is not a regular file, for the messages.
QString not_regular(const QString& real) {
    return QStringLiteral("%1 не обычный файл").arg(native(real));
}

// Text with each byte that begins no well-formed UTF-8 sequence replaced
// by U+FFFD; empty when `text` was well-formed already.
std::optional<std::string> mended_utf8(const std::string& text) {
    const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = begin + text.size();
    const auto* p = begin;
    while (p < end) {
        const size_t n = tronvel::utf8_sequence_length(p, end);
        if (!n) break;
        p += n;
    }
    if (p == end) return std::nullopt;
    std::string out(text.data(), static_cast<size_t>(p - begin));
    while (p < end) {
        const size_t n = tronvel::utf8_sequence_length(p, end);
        if (n) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        } else {
            out += "\xEF\xBF\xBD";
            ++p;
        }
    }
    return out;
}

// Makes `record` something the writer can write, so that one record cannot
// make every later save of its list fail: text that is not UTF-8 is mended
// (counted in `mended`); what cannot be mended (nesting deeper than a file
// may hold, binary data) is named in the result, and the record refused.
QString make_writable(Json& record, int& mended) {
    struct Item {
        Json* value;
        int depth;  // as the writer counts it: the list is 1, a record 2
    };
    std::vector<Item> stack{{&record, 2}};
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        Json& v = *item.value;
        if (v.is_string()) {
            if (auto fixed = mended_utf8(v.get_ref<const std::string&>())) {
                v = std::move(*fixed);
                ++mended;
            }
        } else if (v.is_binary() && !tronvel::json_io::is_big_integer(v)) {
            return QStringLiteral("двоичные данные");
        } else if (v.is_discarded()) {
            return QStringLiteral("значение не задано");
        } else if (v.is_array() || v.is_object()) {
            if (item.depth > tronvel::json_io::MAX_DEPTH)
                return QStringLiteral("вложенность глубже %1 уровней")
                    .arg(tronvel::json_io::MAX_DEPTH);
            if (v.is_object()) {
                bool bad_key = false;
                for (const auto& [key, value] : v.items())
                    if (mended_utf8(key)) bad_key = true;
                if (bad_key) {
                    // Keys cannot change in place: the map is made anew in
                    // its order.
                    Json fresh = Json::object();
                    for (auto& [key, value] : v.get_ref<Json::object_t&>()) {
                        auto fixed = mended_utf8(key);
                        if (fixed) ++mended;
                        fresh[fixed ? *fixed : key] = std::move(value);
                    }
                    v = std::move(fresh);
                }
                for (auto& [key, value] : v.get_ref<Json::object_t&>())
                    stack.push_back({&value, item.depth + 1});
            } else {
                for (Json& element : v.get_ref<Json::array_t&>())
                    stack.push_back({&element, item.depth + 1});
            }
        }
    }
    return {};
}

// The module that made a record, for the log.
QString module_of(const Json& record) {
    const auto it = record.find("module");
    return it != record.end() && it->is_string()
               ? QString::fromStdString(it->get_ref<const std::string&>())
               : QStringLiteral("?");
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
    // Links are followed to the real file; a pipe or a device is never
    // opened, and nothing past the size limit is read.
    const tronvel::SafeFile file(path);
    QString why;
    // Missing: nothing to load; failed: logged, and the file is set aside.
    const auto usable = [&](tronvel::SafeFile::Read read) {
        if (read == tronvel::SafeFile::Read::Failed) {
            logging::error(logging::MAIN, QString::fromUtf8(texts.load_error) + why);
            unreadable = true;
        }
        return read == tronvel::SafeFile::Read::Ok;
    };
    {
        // A list of records is read piece by piece through one small buffer:
        // a long list then costs no buffer of its whole size, fresh pages
        // from the system that the read would fault in one by one.
        QFile in;
        if (!usable(file.open_read(MAX_FILE_SIZE, &in, &why))) return {};
        auto read_at = [&in](qint64 at, char* into, qint64 size) -> qint64 {
            if (in.pos() != at && !in.seek(at)) return -1;
            qint64 have = 0;
            while (have < size) {
                const qint64 got = in.read(into + have, size - have);
                if (got < 0) return -1;
                if (got == 0) break;
                have += got;
            }
            // Grown past the limit meanwhile: the whole read below says so.
            return at + have > MAX_FILE_SIZE ? -1 : have;
        };
        if (std::optional<RecordList> list = tronvel::json_io::read_list(read_at))
            return std::move(*list);
    }
    // Anything else is read whole, as it is, and the reader says what is
    // wrong with it. The buffer has the reader's padding, so that it is read
    // where it lies.
    QByteArray bytes;
    auto read = [&] {
        return usable(file.read(MAX_FILE_SIZE, &bytes, &why, tronvel::json_io::PARSE_PADDING));
    };
    if (!read()) return {};
    tronvel::json_io::ParseResult parsed =
        tronvel::json_io::parse_in_place(bytes.data(), static_cast<size_t>(bytes.size()));
    if (parsed.huge_number) {
        // Rare: a number near the double limit; the reader needs the bytes
        // as they were, read again.
        if (!read()) {
            if (!unreadable) {  // gone meanwhile
                logging::error(logging::MAIN, QString::fromUtf8(texts.load_error) +
                                                  QStringLiteral("файл исчез при чтении"));
                unreadable = true;
            }
            return {};
        }
        parsed = tronvel::json_io::parse(bytes);
    }
    bytes = QByteArray();
    if (!parsed.value) {
        logging::error(logging::MAIN, QString::fromUtf8(texts.load_error) + parsed.error);
        unreadable = true;
        return {};
    }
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

void HistoryManager::save_file(RecordList& list, const QString& path, const ListFile& texts,
                               bool& unreadable) {
    auto fail = [&](const QString& detail, const QString& reason) {
        report_save_failure(texts, detail, reason);
    };

    // The data folder may have been removed while the program runs.
    if (!QFileInfo::exists(user_folder) && !QDir().mkpath(user_folder))
        return fail(QStringLiteral("не удалось создать папку %1").arg(user_folder),
                    QStringLiteral("не удалось создать папку %1").arg(user_folder));

    const tronvel::SafeFile file(path);
    const QString& real = file.path();
    const QFileInfo info(real);
    if (info.exists() && !info.isFile()) {
        // A folder standing at the path itself is set aside like an
        // unreadable file, since no file opens over it. Anything else (a
        // pipe, a device, a folder reached through a link) is not ours to
        // rename or replace.
        if (!file.folder_in_place())
            return fail(not_regular(real) + QStringLiteral(", он оставлен как есть"),
                        not_regular(real));
        if (!set_aside(file, texts)) return;
        unreadable = false;
    }

    // A temporary file beside the target, renamed into place only when the
    // whole list is written and read back: a crash, a kill, a full disk or
    // a value that JSON cannot hold leaves the old file as it was.
    tronvel::SafeFile::Options options;
    options.before_replace = [&](QString* why) {
        if (!unreadable) return true;
        if (!set_aside(file, texts)) {
            why->clear();  // reported already
            return false;
        }
        unreadable = false;
        return true;
    };
    QString thrown;
    QString why;
    auto write = [&] {
        thrown.clear();
        return file.write_stream(
            [&](tronvel::SafeFile::Out& out, QString* reason) {
                try {
                    return tronvel::json_io::dump_list_to(
                        list, tronvel::json_io::platform_newline(), 1 << 20,
                        [&](std::string& piece) {
                            return out.write(piece.data(), static_cast<qint64>(piece.size()));
                        });
                } catch (const std::exception& e) {
                    thrown = *reason = QString::fromUtf8(e.what());
                    return false;
                }
            },
            &why, options);
    };
    bool written = write();
    // A record the writer refuses was changed after it was handed in (the
    // store keeps the caller's object): mended or dropped, so that it
    // cannot stop this save and every later one.
    if (!written && !thrown.isEmpty()) {
        logging::error(logging::MAIN, QString::fromUtf8(texts.save_error) + thrown);
        make_list_writable(list, texts);
        written = write();
    }
    if (written) return;
    if (!thrown.isEmpty()) return fail(thrown, thrown);
    if (why.isEmpty()) return;  // the set-aside failed and said so
    fail(why, file.reason());
}

void HistoryManager::make_list_writable(RecordList& list, const ListFile& texts) {
    list.erase(
        std::remove_if(list.begin(), list.end(),
                       [&](const Record& record) { return record && !accept(*record, texts); }),
        list.end());
}

bool HistoryManager::set_aside(const tronvel::SafeFile& file, const ListFile& texts) {
    QString where;
    QString why;
    if (!file.set_aside(now(), &where, &why)) {
        report_save_failure(texts, QStringLiteral("не удалось переименовать прежний файл: ") + why,
                            QStringLiteral("не удалось переименовать прежний файл: ") + why);
        return false;
    }
    if (!where.isEmpty())
        logging::warning(logging::MAIN, QString::fromUtf8(texts.set_aside) + native(where));
    return true;
}

bool HistoryManager::accept(Json& calculation, const ListFile& texts) {
    int mended = 0;
    const QString refused = make_writable(calculation, mended);
    if (!refused.isEmpty()) {
        logging::error(logging::MAIN, QString::fromUtf8(texts.save_error) +
                                          QStringLiteral("запись модуля «%1» не принята: %2")
                                              .arg(module_of(calculation), refused));
        return false;
    }
    if (mended)
        logging::warning(logging::MAIN,
                         QStringLiteral("Запись модуля «%1»: текст не в UTF-8 исправлен (%2)")
                             .arg(module_of(calculation))
                             .arg(mended));
    return true;
}

bool HistoryManager::on_own_thread(const char* call) const {
    if (QThread::currentThread() == thread()) return true;
    // The lists and files belong to the thread the store lives on; a call
    // from elsewhere would race with it.
    logging::error(logging::MAIN,
                   QStringLiteral("Вызов %1 из чужого потока отклонён").arg(QLatin1String(call)));
    return false;
}

void HistoryManager::add_to_history(const Record& calculation) {
    if (!on_own_thread("add_to_history")) return;
    if (!calculation || !calculation->is_object()) {
        logging::error(
            logging::MAIN,
            QStringLiteral("Ошибка сохранения истории: запись не является JSON-объектом"));
        return;
    }
    if (!accept(*calculation, HISTORY_TEXTS)) return;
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
    if (!on_own_thread("add_to_favorites")) return false;
    if (!calculation || !calculation->is_object()) {
        logging::error(
            logging::MAIN,
            QStringLiteral("Ошибка сохранения избранного: запись не является JSON-объектом"));
        return false;
    }
    if (!accept(*calculation, FAVORITES_TEXTS)) return false;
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

const HistoryManager::RecordList& HistoryManager::get_all_history() const {
    static const RecordList none;
    return on_own_thread("get_all_history") ? history : none;
}

const HistoryManager::RecordList& HistoryManager::get_favorites() const {
    static const RecordList none;
    return on_own_thread("get_favorites") ? favorites : none;
}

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
