#include "history/history_manager.h"

#include <tronvel/safe_file.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "app/logging.h"
#include "app/user_folders.h"
#include "history/json_io.h"

namespace {

using tronvel::Json;
namespace logging = tronvel::logging;

const Json& null_json() {
    static const Json value;
    return value;
}

// A member of a record; null when the record is not a map or lacks the key.
const Json& member_of(const HistoryManager::Record& record, const char* key) {
    if (!record || !record->is_object()) return null_json();
    auto it = record->find(key);
    return it == record->end() ? null_json() : *it;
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
    save_file(history, history_file, HISTORY_TEXTS, history_unreadable_);
}

void HistoryManager::save_favorites() {
    save_file(favorites, favorites_file, FAVORITES_TEXTS, favorites_unreadable_);
}

HistoryManager::RecordList HistoryManager::load_file(const QString& path, const ListFile& texts,
                                                     bool& unreadable) {
    unreadable = false;
    // Links are followed to the real file; a pipe or a device is never
    // opened, and nothing past the size limit is read.
    QByteArray bytes;
    QString why;
    switch (tronvel::SafeFile(path).read(MAX_FILE_SIZE, &bytes, &why)) {
        case tronvel::SafeFile::Read::Missing:
            return {};
        case tronvel::SafeFile::Read::Failed:
            logging::error(logging::MAIN, QString::fromUtf8(texts.load_error) + why);
            unreadable = true;
            return {};
        case tronvel::SafeFile::Read::Ok:
            break;
    }

    tronvel::json_io::ParseResult parsed = tronvel::json_io::parse(bytes);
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
    const bool written = file.write_stream(
        [&](tronvel::SafeFile::Out& out, QString* reason) {
            try {
                return tronvel::json_io::dump_list_to(
                    list, tronvel::json_io::platform_newline(), 1 << 20, [&](std::string& piece) {
                        return out.write(piece.data(), static_cast<qint64>(piece.size()));
                    });
            } catch (const std::exception& e) {
                thrown = *reason = QString::fromUtf8(e.what());
                return false;
            }
        },
        &why, options);
    if (written) return;
    if (!thrown.isEmpty()) return fail(thrown, thrown);
    if (why.isEmpty()) return;  // the set-aside failed and said so
    fail(why, file.reason());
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
