// The workbook export of the history store.
#include <tronvel/json_map.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QString>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/settings.h"
#include "build_config.h"
#include "store/history_manager.h"
#include "store/json_io.h"
#include "store/utf8.h"
#include "store/workbook_check.h"

#if TRONVEL_HAVE_XLSXWRITER
#include <tronvel/c_numeric_locale.h>
#include <tronvel/spreadsheet_writer.h>
#endif

#include <tronvel/safe_file.h>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

QString missing_library_message() {
    return QStringLiteral("Библиотека ") + tronvel::settings::spreadsheet_library() +
           QStringLiteral(" не установлена");
}

}  // namespace

#if !TRONVEL_HAVE_XLSXWRITER

void HistoryManager::export_to_excel(const QString&) {
    fail(missing_library_message());
}

#else

namespace {

using tronvel::Json;
using tronvel::RecordList;

constexpr int COLUMNS = 6;
const char* const HEADERS[COLUMNS] = {"Дата",      "Модуль",      "Описание",
                                      "Результат", "В избранном", "ID"};
// The record key of each column; the favourite mark has none.
const char* const KEYS[COLUMNS] = {"date", "module", "description", "result", nullptr, "id"};
const double WIDTHS[COLUMNS] = {20, 25, 40, 25, 15, 20};
constexpr int MARK_COLUMN = 4;

// Limits of the format: text per cell (in UTF-16 units) and rows per sheet.
constexpr int MAX_TEXT_LENGTH = 32767;
constexpr std::size_t MAX_DATA_ROWS = 1048576 - 1;

// One cell, checked and ready to be written. Texts point into the records
// (which outlive the export) or into the sheet's escaped copies.
struct Cell {
    enum class Kind { None, Text, Number, Boolean };
    Kind kind = Kind::None;
    const char* text = nullptr;
    double number = 0;
    bool flag = false;
};

struct Sheet {
    QString name;
    lxw_color_t header_colour;
    std::vector<Cell> cells;          // COLUMNS per row, rows in list order
    std::deque<std::string> escaped;  // stable addresses
};

QString sheet_place(const QString& sheet, std::size_t row, int column) {
    return QStringLiteral("Лист «%1», строка %2, столбец «%3»")
        .arg(sheet)
        .arg(row)
        .arg(QString::fromUtf8(HEADERS[column]));
}

struct TextScan {
    long units = 0;  // length in UTF-16 units, -1 when the bytes are not UTF-8
    bool needs_escape = false;
};

// Whether "_xHHHH_" starts at `p`.
bool escape_form_at(const unsigned char* p, const unsigned char* end);

TextScan scan_text(const std::string& s) {
    TextScan scan;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c >= 0x20 && c < 0x80 && c != '_') {  // the common case
            ++scan.units;
            ++p;
            continue;
        }
        const std::size_t n = tronvel::utf8_sequence_length(p, end);
        if (!n) return {-1, false};
        // Control characters, a literal escape form, and U+FFFE and U+FFFF
        // (valid UTF-8 but no XML characters).
        if ((c < 0x20 && c != '\t' && c != '\n') || (c == '_' && escape_form_at(p, end)) ||
            (n == 3 && c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE))
            scan.needs_escape = true;
        scan.units += n == 4 ? 2 : 1;
        p += n;
    }
    return scan;
}

bool is_hex(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool escape_form_at(const unsigned char* p, const unsigned char* end) {
    return end - p >= 7 && p[0] == '_' && p[1] == 'x' && is_hex(p[2]) && is_hex(p[3]) &&
           is_hex(p[4]) && is_hex(p[5]) && p[6] == '_';
}

void append_escape(std::string& out, unsigned code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "_x%04X_", code);
    out += buf;
}

// Spreadsheet programs read "_xHHHH_" in a cell's text as the character
// HHHH: that is how characters XML cannot carry are written, and a literal
// "_xHHHH_" keeps its underscore as "_x005F_". Only tab and line feed are
// left as they are (a carriage return would be lost to XML line-end
// normalisation). The writer would escape some of this itself, but only in
// texts that hold control characters, so it is all done here, once.
std::string escape_text(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\n') {
            append_escape(out, c);
        } else if (c == '_' &&
                   escape_form_at(reinterpret_cast<const unsigned char*>(s.data()) + i,
                                  reinterpret_cast<const unsigned char*>(s.data()) + s.size())) {
            append_escape(out, '_');
        } else if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
            // U+FFFE and U+FFFF are valid UTF-8 but not XML characters.
            append_escape(out, 0xFFFE + (static_cast<unsigned char>(s[i + 2]) - 0xBE));
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

Cell text_cell(const char* text) {
    Cell cell;
    cell.kind = Cell::Kind::Text;
    cell.text = text;
    return cell;
}

Cell make_cell(const Json& value, Sheet& sheet, std::size_t row, int column) {
    Cell cell;
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return cell;
        case Json::value_t::string: {
            const auto& s = value.get_ref<const std::string&>();
            const TextScan scan = scan_text(s);
            const long length = scan.units;
            if (length < 0)
                fail(sheet_place(sheet.name, row, column) +
                     QStringLiteral(": текст не в кодировке UTF-8"));
            if (length > MAX_TEXT_LENGTH)
                fail(sheet_place(sheet.name, row, column) +
                     QStringLiteral(": текст длиннее %1 знаков, ячейка его не вместит")
                         .arg(MAX_TEXT_LENGTH));
            if (!scan.needs_escape) return text_cell(s.c_str());
            sheet.escaped.push_back(escape_text(s));
            return text_cell(sheet.escaped.back().c_str());
        }
        case Json::value_t::boolean:
            cell.kind = Cell::Kind::Boolean;
            cell.flag = value.get<bool>();
            return cell;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            cell.number = value.get<double>();
            if (!std::isfinite(cell.number))
                fail(sheet_place(sheet.name, row, column) +
                     QStringLiteral(": число %1 не может храниться в ячейке")
                         .arg(QString::fromStdString(value.dump())));
            cell.kind = Cell::Kind::Number;
            return cell;
        case Json::value_t::object:
            fail(sheet_place(sheet.name, row, column) +
                 QStringLiteral(": словарь (JSON-объект) не может храниться в ячейке"));
        case Json::value_t::binary:
            // An integer beyond 64 bits: the nearest spreadsheet number.
            if (tronvel::json_io::is_big_integer(value)) {
                const std::string digits = tronvel::json_io::big_integer_digits(value);
                cell.number = std::strtod(digits.c_str(), nullptr);
                // Beyond a double it would be written as "inf", which no
                // reader takes.
                if (!std::isfinite(cell.number))
                    fail(sheet_place(sheet.name, row, column) +
                         QStringLiteral(": число из %1 цифр не может храниться в ячейке")
                             .arg(digits.size() - (digits[0] == '-' ? 1 : 0)));
                cell.kind = Cell::Kind::Number;
                return cell;
            }
            [[fallthrough]];
        case Json::value_t::array:
            fail(sheet_place(sheet.name, row, column) +
                 QStringLiteral(": список (JSON-массив) не может храниться в ячейке"));
    }
    return cell;
}

// The ids of the favourites, a missing one counting as null, compared as
// JSON values. Text ids go into a hash set; the rare others are scanned,
// since numbers compare across integer and real.
class FavouriteIds {
public:
    explicit FavouriteIds(const RecordList& favorites) {
        for (const auto& record : favorites) {
            if (!record || !record->is_object()) continue;
            const Json* id = tronvel::json_map::find(*record, "id");
            if (!id)
                others_.emplace_back(nullptr);
            else if (id->is_string())
                texts_.insert(id->get_ref<const std::string&>());
            else
                others_.push_back(*id);
        }
    }
    bool contains(const Json& record) const {
        const Json* id = tronvel::json_map::find(record, "id");
        if (!id) return contains_other(Json(nullptr));
        if (id->is_string()) return texts_.count(id->get_ref<const std::string&>()) > 0;
        return contains_other(*id);
    }

private:
    bool contains_other(const Json& id) const {
        for (const Json& other : others_)
            if (other == id) return true;
        return false;
    }
    std::unordered_set<std::string> texts_;
    std::vector<Json> others_;
};

// Entries that are not maps (a file edited by hand) are skipped, as the
// windows skip them.
template <typename Mark>
Sheet make_sheet(const QString& name, lxw_color_t colour, const RecordList& records, Mark mark) {
    Sheet sheet{name, colour, {}, {}};
    std::size_t rows = 0;
    for (const auto& record : records)
        if (record && record->is_object()) ++rows;
    if (rows > MAX_DATA_ROWS)
        fail(QStringLiteral("Лист «%1»: %2 записей не помещаются на лист (не больше %3)")
                 .arg(name)
                 .arg(rows)
                 .arg(MAX_DATA_ROWS));
    sheet.cells.reserve(rows * COLUMNS);
    std::size_t row = 2;
    for (const auto& record : records) {
        if (!record || !record->is_object()) continue;
        for (int column = 0; column < COLUMNS; ++column) {
            if (column == MARK_COLUMN) {
                sheet.cells.push_back(text_cell(mark(*record) ? "Да" : "Нет"));
                continue;
            }
            const Json* value = tronvel::json_map::find(*record, KEYS[column]);
            // A missing key is empty text; the writer stores empty text as a
            // cell without value, as it does null.
            sheet.cells.push_back(value ? make_cell(*value, sheet, row, column) : text_cell(""));
        }
        ++row;
    }
    return sheet;
}

QByteArray native_path(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8();  // the writer opens UTF-8 paths as wide ones
#else
    return QFile::encodeName(path);
#endif
}

class Workbook {
public:
    // Written to `path`, its parts kept in `scratch` meanwhile, named as
    // `target` in messages.
    Workbook(const tronvel::xlsx::Functions& writer, const QString& path, const QString& scratch,
             const QString& target)
        : x_(writer), path_(path), target_(target), scratch_(native_path(scratch)) {
        lxw_workbook_options options{};
        options.tmpdir = scratch_.data();
        book_ = x_.workbook_new_opt(native_path(path).constData(), &options);
        if (!book_) fail(QStringLiteral("Не удалось создать книгу"));
    }
    ~Workbook() {
        if (book_) x_.lxw_workbook_free(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    void add(const Sheet& sheet) {
        lxw_worksheet* ws = x_.workbook_add_worksheet(book_, sheet.name.toUtf8().constData());
        if (!ws) fail(QStringLiteral("Не удалось добавить лист «%1»").arg(sheet.name));
        lxw_format* header = x_.workbook_add_format(book_);
        // Bold and colour only: face and size stay the workbook's defaults.
        x_.format_set_bold(header);
        x_.format_set_font_color(header, 0xFFFFFF);
        x_.format_set_pattern(header, LXW_PATTERN_SOLID);
        x_.format_set_fg_color(header, sheet.header_colour);
        x_.format_set_bg_color(header, sheet.header_colour);
        x_.format_set_align(header, LXW_ALIGN_CENTER);

        for (int column = 0; column < COLUMNS; ++column) {
            check(x_.worksheet_write_string(ws, 0, column, HEADERS[column], header), sheet, 1,
                  column);
            // The writer adds the cell padding (5 px at 7 px a character) to
            // the width it is given; take it off so that the file holds the
            // width itself.
            check(x_.worksheet_set_column(ws, column, column, WIDTHS[column] - 5.0 / 7.0, nullptr),
                  sheet, 1, column);
        }
        const std::size_t rows = sheet.cells.size() / COLUMNS;
        for (std::size_t r = 0; r < rows; ++r) {
            const auto row = static_cast<lxw_row_t>(r + 1);
            for (int column = 0; column < COLUMNS; ++column) {
                const Cell& cell = sheet.cells[r * COLUMNS + column];
                lxw_error error = LXW_NO_ERROR;
                switch (cell.kind) {
                    case Cell::Kind::None:
                        break;
                    case Cell::Kind::Text:
                        error = x_.worksheet_write_string(ws, row, column, cell.text, nullptr);
                        break;
                    case Cell::Kind::Number:
                        error = x_.worksheet_write_number(ws, row, column, cell.number, nullptr);
                        break;
                    case Cell::Kind::Boolean:
                        error = x_.worksheet_write_boolean(ws, row, column, cell.flag, nullptr);
                        break;
                }
                check(error, sheet, r + 2, column);
            }
        }
    }

    // Writes the file and ends the workbook; a failure leaves no file behind.
    void close() {
        errno = 0;
        const lxw_error error = x_.workbook_close(book_);
        const int system_error = errno;
        book_ = nullptr;
        if (error != LXW_NO_ERROR) {
            QFile::remove(path_);
            // The writer's own text names no cause; the system's does
            // ("No space left on device").
            QString why = writer_message(error);
            if (system_error)
                why += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(system_error)) +
                       QLatin1Char(')');
            fail(QStringLiteral("Не удалось записать книгу %1: %2")
                     .arg(QDir::toNativeSeparators(target_), why));
        }
    }

private:
    QString writer_message(lxw_error error) const {
        return QString::fromUtf8(x_.lxw_strerror(error));
    }
    void check(lxw_error error, const Sheet& sheet, std::size_t row, int column) {
        if (error != LXW_NO_ERROR)
            fail(sheet_place(sheet.name, row, column) + QStringLiteral(": ") +
                 writer_message(error));
    }

    const tronvel::xlsx::Functions& x_;
    QString path_;
    QString target_;
    QByteArray scratch_;
    lxw_workbook* book_ = nullptr;
};

constexpr char kScratchPrefix[] = ".tvx-";
constexpr char kLockSuffix[] = ".lock";

// A folder of ours beside the target for the new workbook and the writer's
// temporary parts: the final rename stays within one file system, a full
// system temp folder plays no part, and the names stay short, so that any
// name that fits the folder fits here too. Its lock file, made before the
// folder and removed after it, tells a live export from one that was killed.
class ScratchFolder {
public:
    explicit ScratchFolder(const QString& folder) {
        remove_leftovers(folder);
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString name = QLatin1String(kScratchPrefix) +
                                 QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8,
                                                          16, QLatin1Char('0'));
            lock_ = std::make_unique<QLockFile>(
                QDir(folder).filePath(name + QLatin1String(kLockSuffix)));
            lock_->setStaleLockTime(0);
            if (!lock_->tryLock(0)) {
                if (lock_->error() == QLockFile::LockFailedError) continue;  // taken: another name
                lock_.reset();
                fail(QStringLiteral("Не удалось записать книгу в папку %1: %2")
                         .arg(QDir::toNativeSeparators(folder), reason_for(folder)));
            }
            path_ = QDir(folder).filePath(name);
            QDir(path_).removeRecursively();
            if (!QDir().mkdir(path_)) {
                const QString why = reason_for(folder);
                lock_.reset();
                fail(QStringLiteral("Не удалось записать книгу в папку %1: %2")
                         .arg(QDir::toNativeSeparators(folder), why));
            }
            return;
        }
        fail(QStringLiteral("Не удалось записать книгу в папку %1")
                 .arg(QDir::toNativeSeparators(folder)));
    }
    ~ScratchFolder() {
        QDir(path_).removeRecursively();
        lock_.reset();  // unlocks and removes the lock file
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    QString path() const { return path_; }
    QString file(const char* name) const { return QDir(path_).filePath(QLatin1String(name)); }

private:
    // What an export killed earlier left here: folders and locks whose
    // owner is gone. A folder without its lock can only be a leftover.
    static void remove_leftovers(const QString& folder) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList({QLatin1String(kScratchPrefix) + QLatin1Char('*')},
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (name.endsWith(QLatin1String(kLockSuffix))) {
                remove_if_dead(dir.filePath(name),
                               dir.filePath(name.chopped(int(sizeof kLockSuffix) - 1)));
            } else if (!names.contains(name + QLatin1String(kLockSuffix))) {
                const QString path = dir.filePath(name);
                if (QFileInfo(path).isDir())
                    QDir(path).removeRecursively();
                else
                    QFile::remove(path);
            }
        }
    }

    // The lock's owner holds it from the moment the file exists, also
    // before its content is written (a kill may land in between): free
    // means that the owner is gone.
    static void remove_if_dead(const QString& lock, const QString& folder) {
#ifdef Q_OS_WIN
        // A live owner keeps the file open without leave to delete it.
        if (!QFile::remove(lock)) return;
        QDir(folder).removeRecursively();
#else
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            QDir(folder).removeRecursively();
            QFile::remove(lock);
        }
        ::close(fd);
#endif
    }

    static QString reason_for(const QString& folder) {
        if (!QFileInfo(folder).isDir()) return QStringLiteral("папка не существует");
        const int e = errno;
        return e ? QString::fromLocal8Bit(std::strerror(e)) : QStringLiteral("запись запрещена");
    }

    std::unique_ptr<QLockFile> lock_;
    QString path_;
};

std::vector<tronvel::ExpectedSheet> expected_sheets(const std::vector<const Sheet*>& sheets) {
    std::vector<tronvel::ExpectedSheet> out;
    for (const Sheet* sheet : sheets)
        out.push_back({sheet->name, sheet->cells.size() / COLUMNS + 1});
    return out;
}

// Writes a workbook of `sheets` through the safe-file helper, its
// temporary file in the scratch folder, reads it back, and only then
// renames it into the place of `target`, so that the path holds either what
// it held before or the whole new file.
void write_workbook(const tronvel::xlsx::Functions& writer, const ScratchFolder& scratch,
                    const QString& target, const QString& shown,
                    const std::vector<const Sheet*>& sheets) {
    const tronvel::SafeFile file(target);
    tronvel::SafeFile::Options options;
    options.temp_folder = scratch.path();
    QString failure;  // our own message, when we have a better one than the helper's
    const bool written = file.write_by(
        [&](const QString& temp, QString* reason) {
            try {
                Workbook book(writer, temp, scratch.path(), shown);
                for (const Sheet* sheet : sheets) book.add(*sheet);
                book.close();
                return true;
            } catch (const std::runtime_error& e) {
                failure = *reason = QString::fromUtf8(e.what());
                return false;
            }
        },
        [&](const QString& temp, QString* reason) {
            *reason = tronvel::check_workbook(temp, expected_sheets(sheets));
            if (reason->isEmpty()) return true;
            failure = QStringLiteral("Книга %1 записана с ошибкой (%2), прежний файл оставлен")
                          .arg(QDir::toNativeSeparators(shown), *reason);
            return false;
        },
        nullptr, options);
    if (written) return;
    if (!failure.isEmpty()) fail(failure);
    fail(QStringLiteral("Не удалось записать файл %1: %2")
             .arg(QDir::toNativeSeparators(shown), file.reason()));
}

// Refuses what must not be replaced: a folder, something that is not a
// regular file, or a file marked read-only (also for a superuser, who could
// write it, since the mark is the user's wish).
void check_target(const QString& target, const QString& shown) {
    const QFileInfo info(target);
    if (!info.exists()) return;
    const QString name = QDir::toNativeSeparators(shown);
    if (info.isDir()) fail(QStringLiteral("%1 — это папка, а не файл").arg(name));
    if (!info.isFile()) fail(QStringLiteral("%1 — не обычный файл").arg(name));
    constexpr QFile::Permissions kWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!info.isWritable() || !(info.permissions() & kWrite))
        fail(QStringLiteral("Файл %1 доступен только для чтения").arg(name));
}

}  // namespace

// The writer cannot re-open a workbook, so the second write makes the whole
// workbook anew; the first leaves the history sheet alone at the path should
// the favourites fail.
void HistoryManager::export_to_excel(const QString& filename) {
    if (!tronvel::EXCEL_AVAILABLE) fail(missing_library_message());
    if (filename.isEmpty()) fail(QStringLiteral("Не указан файл"));
    // The library was found at start-up and is loaded now; one that has gone
    // or lost a function since fails here, before any file is touched.
    QString why;
    const tronvel::xlsx::Functions* writer = tronvel::xlsx::load(&why);
    if (!writer)
        fail(QStringLiteral("Не удалось загрузить ") + tronvel::settings::spreadsheet_library() +
             QStringLiteral(": ") + why);
    // The writer prints numbers with the C library, which follows the
    // process locale: "3,5" would make the workbook unreadable.
    const tronvel::CNumericLocale c_numbers;

    const QString target = tronvel::SafeFile::resolve(filename);
    check_target(target, filename);
    const FavouriteIds favourite_ids(favorites);
    const Sheet history_sheet =
        make_sheet(QStringLiteral("История расчётов"), 0x1976D2, history,
                   [&](const Json& record) { return favourite_ids.contains(record); });
    const ScratchFolder scratch(QFileInfo(target).absolutePath());
    write_workbook(*writer, scratch, target, filename, {&history_sheet});

    const Sheet favourites_sheet = make_sheet(QStringLiteral("Избранное"), 0xFFA000, favorites,
                                              [](const Json&) { return true; });
    write_workbook(*writer, scratch, target, filename, {&history_sheet, &favourites_sheet});
}

#endif
