/*
 * Saves a Report as an .xlsx workbook through libxlsxwriter, when the build has it. write_report()
 * turns away bad input first, loads the library, then lets SafeFile run Writer on a temporary file
 * and check_workbook() on the result. Writer lays the report out from top to bottom on one sheet:
 * title, inputs, results, note. Library errors met on the way are gathered in error_ and looked at
 * once, before the book is closed. A failure at any stage comes back as false with a Russian text
 * for the user.
 */
#include <tronvel/kit/report.h>
#include <tronvel/safe_file.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#if TRONVEL_KIT_HAVE_XLSXWRITER
#include <tronvel/c_numeric_locale.h>
#include <tronvel/spreadsheet_writer.h>
#endif

namespace tronvel::kit {

bool report_writer_available() {
#if TRONVEL_KIT_HAVE_XLSXWRITER
    return tronvel::xlsx::probe();
#else
    return false;
#endif
}

QString report_writer_missing_text() {
#ifdef Q_OS_WIN
    return QStringLiteral("Установите libxlsxwriter: vcpkg install libxlsxwriter");
#else
    return QStringLiteral("Установите libxlsxwriter: sudo apt install libxlsxwriter-dev");
#endif
}

namespace {

#if TRONVEL_KIT_HAVE_XLSXWRITER

QByteArray native_path(const QString& path) {
#ifdef Q_OS_WIN
    return path.toUtf8();  // the writer opens UTF-8 paths as wide ones
#else
    return QFile::encodeName(path);
#endif
}

// Reads two bytes, low byte first, as ZIP stores its numbers: 50 4B gives 0x4B50. Neither this nor
// u32() checks bounds, so the caller must know that the bytes are there.
std::uint32_t u16(const QByteArray& b, qint64 at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
// The low half comes first: 50 4B 05 06 gives 0x06054B50, the mark of the end record.
std::uint32_t u32(const QByteArray& b, qint64 at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// Reads the workbook back as an unzip program would find its way through
// it: the end record, every entry of the central directory, the local
// header each one points at with its data inside the file, and the parts
// that make a workbook. A file the writer could not finish (a full disk, a
// temporary part it could not make) fails here.
bool check_workbook(const QString& path, QString* why) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return false;
    }
    const QByteArray b = file.readAll();
    auto broken = [&](const char* what) {
        *why = QStringLiteral("книга повреждена: ") + QString::fromUtf8(what);
        return false;
    };
    const qint64 size = b.size();
    qint64 end = -1;
    // The end record takes 22 bytes plus a comment of at most 65535, so the search starts 22 bytes
    // before the end and goes back no further than that. A file under 22 bytes skips the loop and
    // leaves end at -1.
    for (qint64 at = size - 22; at >= 0 && at >= size - 22 - 65535; --at)
        if (u32(b, at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0) return broken("нет оглавления архива");
    const std::uint32_t count = u16(b, end + 10);
    // Held in 64 bits, so that adding two 32-bit numbers of a damaged file cannot wrap round and
    // pass the check below.
    const qint64 directory = u32(b, end + 16);
    if (directory + qint64(u32(b, end + 12)) > end) return broken("оглавление вне файла");
    QStringList names;
    qint64 at = directory;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The 46 fixed bytes must end before the end record does begin; this is tested first
        // because the reads that follow check nothing.
        if (at + 46 > end || u32(b, at) != 0x02014b50) return broken("запись оглавления");
        const qint64 packed = u32(b, at + 20);
        const qint64 name_size = u16(b, at + 28);
        const qint64 local = u32(b, at + 42);
        const QByteArray name = b.mid(at + 46, name_size);
        // An entry is 46 fixed bytes, then name, extra field and comment. For the 19 bytes of
        // "[Content_Types].xml" with nothing after them, the next entry starts 65 bytes on.
        at += 46 + name_size + u16(b, at + 30) + u16(b, at + 32);
        if (at > end) return broken("запись оглавления");
        if (local + 30 > directory || u32(b, local) != 0x04034b50 ||
            b.mid(local + 30, u16(b, local + 26)) != name)
            return broken("часть архива не на месте");
        // The name and extra lengths come from the local header, whose extra field may differ in
        // length from the directory's; the packed size comes from the directory.
        if (local + 30 + u16(b, local + 26) + u16(b, local + 28) + packed > directory)
            return broken("часть архива обрезана");
        names << QString::fromUtf8(name);
    }
    // sheet1.xml is the one sheet that Writer::write() adds.
    for (const char* part : {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"})
        if (!names.contains(QLatin1String(part))) return broken("нет частей книги");
    return true;
}

// The writer's own texts are English and name no cause.
QString writer_error(lxw_error error, int system_error) {
    QString text;
    switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            text = QStringLiteral("не хватает памяти");
            break;
        case LXW_ERROR_CREATING_XLSX_FILE:
            text = QStringLiteral("не удалось создать файл");
            break;
        case LXW_ERROR_CREATING_TMPFILE:
            text = QStringLiteral("не удалось создать временный файл");
            break;
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            text = QStringLiteral("ошибка записи архива книги");
            break;
        default:
            text = QStringLiteral("ошибка записи книги (код %1)").arg(int(error));
    }
    if (system_error)
        text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(system_error));
    return text;
}

// A number no cell can hold honestly: refused before anything is written,
// never shown as INF or NaN in the workbook.
bool all_finite(const Report& report, QString* why) {
    // True means the value must be refused; text values pass.
    auto bad = [&](const ReportValue& value, const QString& where) {
        if (!value.is_number || std::isfinite(value.number)) return false;
        *why = QStringLiteral("в отчёте нечисловое значение («%1»)").arg(where);
        return true;
    };
    for (const auto& [label, value] : report.inputs)
        if (bad(value, label)) return false;
    // A row may be longer than the list of headers; a bad cell past its end is reported under
    // "Результаты".
    for (const auto& row : report.rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            if (bad(row[c], c < static_cast<std::size_t>(report.columns.size())
                                ? report.columns[static_cast<int>(c)]
                                : QStringLiteral("Результаты")))
                return false;
    return true;
}

// Colours are 0xRRGGBB. BLUE is both the text of section titles and the fill of the column
// headers.
constexpr lxw_color_t BLUE = 0x1976D2;
constexpr lxw_color_t BEST_FILL = 0xC8E6C9;
constexpr lxw_color_t WORST_FILL = 0xFFCDD2;
constexpr const char* MONEY = "#,##0.00";

// Builds one workbook and owns it from the constructor until workbook_close(), or the destructor
// if write() stops earlier. Sheet and formats belong to the book and are freed with it. Once the
// book is closed, another write() stops at the null check.
class Writer {
public:
    // The writer's temporary parts go into `scratch`, beside the target:
    // the system's temporary folder, full or not, plays no part.
    Writer(const tronvel::xlsx::Functions& writer, const QString& path, const QString& scratch)
        : x_(writer), scratch_(native_path(scratch)) {
        lxw_workbook_options options{};
        // Points into a member, so the bytes outlive the constructor.
        options.tmpdir = scratch_.data();
        book_ = x_.workbook_new_opt(native_path(path).constData(), &options);
    }
    ~Writer() {
        if (book_) x_.lxw_workbook_free(book_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool write(const Report& report, QString* why) {
        if (!book_) {
            *why = QStringLiteral("не удалось создать книгу");
            return false;
        }
        ws_ = x_.workbook_add_worksheet(book_, "Отчёт");
        if (!ws_) {
            *why = QStringLiteral("не удалось добавить лист");
            return false;
        }
        make_formats();
        set_widths(report);

        // Rows count from 0. With a subtitle and two inputs the title is in row 0, the subtitle in
        // 1, the inputs' heading in 3, the inputs in 4 and 5, the results' heading in 7, the
        // column headers in 8 and the first result in 9.
        lxw_row_t row = 0;
        text(row++, 0, report.title, title_);
        if (!report.subtitle.isEmpty()) text(row++, 0, report.subtitle, muted_);
        ++row;
        if (!report.inputs.empty()) {
            text(row++, 0, QStringLiteral("Исходные данные"), section_);
            for (const auto& [label, value] : report.inputs) {
                text(row, 0, label, nullptr);
                // "#,##0.##" would show a whole 25 as "25."; a sum of money
                // reads with its kopecks.
                const bool whole = value.is_number && std::isfinite(value.number) &&
                                   value.number == std::floor(value.number);
                // Money is tested before wholeness: 25 under "Топливо, ₽" gets two decimals, 25
                // under a label without the sign gets "#,##0", and 2.5 there gets up to six
                // decimals.
                lxw_format* format = is_money(label) ? number_format(QString(), 0)
                                     : whole         ? input_whole_
                                                     : input_number_;
                cell(row, 1, value, format, nullptr);
                ++row;
            }
            ++row;
        }
        if (!report.columns.isEmpty()) {
            text(row++, 0, QStringLiteral("Результаты"), section_);
            for (int c = 0; c < report.columns.size(); ++c)
                text(row, static_cast<lxw_col_t>(c), report.columns[c], header_);
            ++row;
            for (std::size_t r = 0; r < report.rows.size(); ++r) {
                // A row named both best and worst counts as best. A negative index matches no row,
                // so nothing is highlighted.
                const bool best = static_cast<int>(r) == report.best_row;
                const bool worst = static_cast<int>(r) == report.worst_row && !best;
                for (std::size_t c = 0; c < report.rows[r].size(); ++c) {
                    const ReportValue& value = report.rows[r][c];
                    // The cell's own format wins over its column's; when both are empty,
                    // number_format() falls back to MONEY.
                    const QString format =
                        !value.format.isEmpty() ? value.format
                        : c < static_cast<std::size_t>(report.column_formats.size())
                            ? report.column_formats[static_cast<int>(c)]
                            : QString();
                    lxw_format* number = number_format(format, best ? 1 : worst ? 2 : 0);
                    lxw_format* plain = best ? best_text_ : worst ? worst_text_ : nullptr;
                    cell(row, static_cast<lxw_col_t>(c), report.rows[r][c], number, plain);
                }
                ++row;
            }
        }
        if (!report.note.isEmpty()) {
            ++row;
            text(row, 0, report.note, muted_);
        }
        // Tested before closing, since closing is what writes the file: after a failed cell the
        // destructor just frees the book.
        if (error_ != LXW_NO_ERROR) {
            *why = writer_error(error_, 0);
            return false;
        }
        // Successful calls do not reset errno, so an old value would be taken for the cause; it is
        // also read straight after the close, before another call can change it.
        errno = 0;
        const lxw_error closed = x_.workbook_close(book_);
        const int system_error = errno;
        // workbook_close() frees the book even when it fails; without this the destructor would
        // free it twice.
        book_ = nullptr;
        if (closed != LXW_NO_ERROR) {
            *why = writer_error(closed, system_error);
            return false;
        }
        return true;
    }

private:
    // An input in roubles ("Топливо, ₽", "Цена, ₽/л").
    static bool is_money(const QString& label) { return label.contains(QStringLiteral("₽")); }

    // Room for a text in a column, in the writer's character widths; bold
    // headers and wide signs (emoji) take more.
    static double text_width(const QString& text, bool bold) {
        double n = 0;
        // Counted by code points: an emoji is two UTF-16 units in a QString but one sign here,
        // taken as 2 wide.
        for (const uint c : text.toUcs4()) n += c >= 0x1F000 ? 2.0 : 1.0;
        // The header "Рентабельность (ЗП %), %" has 24 signs: 24 × 1.15 + 2 = 29.6.
        return n * (bold ? 1.15 : 1.0) + 2.0;
    }

    // Every column wide enough for its header and its cells: a header cut
    // ("Рентабельность (ЗП %), %") cannot be read in the spreadsheet.
    void set_widths(const Report& report) {
        // At least two columns, as the inputs take a label and a value even when there are no
        // results.
        const int count = std::max(2, static_cast<int>(report.columns.size()));
        std::vector<double> width(static_cast<std::size_t>(count), 14.0);
        width[0] = 24.0;
        for (const auto& [label, value] : report.inputs) {
            width[0] = std::max(width[0], text_width(label, false));
            if (!value.is_number) width[1] = std::max(width[1], text_width(value.text, false));
        }
        for (int c = 0; c < report.columns.size(); ++c)
            width[static_cast<std::size_t>(c)] =
                std::max(width[static_cast<std::size_t>(c)], text_width(report.columns[c], true));
        // Texts are measured as bold because the best row is set in bold. Cells past the last
        // measured column are skipped, or width would be read out of bounds.
        for (const auto& row : report.rows)
            for (std::size_t c = 0; c < row.size() && c < width.size(); ++c)
                width[c] =
                    std::max(width[c], row[c].is_number ? 16.0 : text_width(row[c].text, true));
        // The cap of 80 keeps one long text from pushing the other columns out of view.
        for (std::size_t c = 0; c < width.size(); ++c)
            check(x_.worksheet_set_column(ws_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                          std::min(width[c], 80.0), nullptr));
    }

    // Keeps the first error, as later ones may merely follow from it, and lets the layout code run
    // on without a test after each call.
    void check(lxw_error e) {
        if (e != LXW_NO_ERROR && error_ == LXW_NO_ERROR) error_ = e;
    }
    void text(lxw_row_t row, lxw_col_t col, const QString& value, lxw_format* format) {
        check(x_.worksheet_write_string(ws_, row, col, value.toUtf8().constData(), format));
    }
    void cell(lxw_row_t row, lxw_col_t col, const ReportValue& value, lxw_format* number,
              lxw_format* plain) {
        if (value.is_number)
            check(x_.worksheet_write_number(ws_, row, col, value.number, number));
        else
            text(row, col, value.text, plain);
    }
    lxw_format* filled(lxw_color_t colour) {
        lxw_format* f = x_.workbook_add_format(book_);
        x_.format_set_pattern(f, LXW_PATTERN_SOLID);
        // Both colours are set alike, so the solid fill looks the same whichever of them is
        // painted.
        x_.format_set_bg_color(f, colour);
        x_.format_set_fg_color(f, colour);
        return f;
    }
    // Has to run after the book exists and before the first cell, which takes these pointers.
    void make_formats() {
        title_ = x_.workbook_add_format(book_);
        x_.format_set_bold(title_);
        x_.format_set_font_size(title_, 14);
        x_.format_set_font_color(title_, 0x1A2A3A);
        muted_ = x_.workbook_add_format(book_);
        x_.format_set_font_color(muted_, 0x666666);
        section_ = x_.workbook_add_format(book_);
        x_.format_set_bold(section_);
        x_.format_set_font_color(section_, BLUE);
        header_ = filled(BLUE);
        x_.format_set_bold(header_);
        x_.format_set_font_color(header_, 0xFFFFFF);
        x_.format_set_align(header_, LXW_ALIGN_CENTER);
        input_number_ = x_.workbook_add_format(book_);
        x_.format_set_num_format(input_number_, "#,##0.######");
        input_whole_ = x_.workbook_add_format(book_);
        x_.format_set_num_format(input_whole_, "#,##0");
        best_text_ = filled(BEST_FILL);
        x_.format_set_bold(best_text_);
        worst_text_ = filled(WORST_FILL);
    }
    // One format per number format and fill (0 none, 1 best, 2 worst).
    lxw_format* number_format(const QString& format, int fill) {
        // The default is filled in before the lookup, so an empty format and an explicit
        // "#,##0.00" share one entry.
        const QByteArray code = format.isEmpty() ? QByteArray(MONEY) : format.toUtf8();
        for (const auto& [key, f] : numbers_)
            if (key.first == code && key.second == fill) return f;
        // Without the list above, each number cell would add a format of its own to the book. The
        // same code in a plain and in the best row makes two entries, as the fill is part of the
        // key.
        lxw_format* f = fill == 1   ? filled(BEST_FILL)
                        : fill == 2 ? filled(WORST_FILL)
                                    : x_.workbook_add_format(book_);
        if (fill == 1) x_.format_set_bold(f);
        x_.format_set_num_format(f, code.constData());
        numbers_.push_back({{code, fill}, f});
        return f;
    }

    // A reference: the loaded functions must outlive the writer.
    const tronvel::xlsx::Functions& x_;
    QByteArray scratch_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* ws_ = nullptr;
    lxw_error error_ = LXW_NO_ERROR;
    lxw_format* title_ = nullptr;
    lxw_format* muted_ = nullptr;
    lxw_format* section_ = nullptr;
    lxw_format* header_ = nullptr;
    lxw_format* input_number_ = nullptr;
    lxw_format* input_whole_ = nullptr;
    lxw_format* best_text_ = nullptr;
    lxw_format* worst_text_ = nullptr;
    std::vector<std::pair<std::pair<QByteArray, int>, lxw_format*>> numbers_;
};

#endif

}  // namespace

// Returns true once the file is in place. On failure error, which may be null, holds the reason;
// on success it is left empty.
bool write_report([[maybe_unused]] const Report& report, const QString& path, QString* error) {
    QString ignored;
    QString& why = error ? *error : ignored;
    why.clear();
    if (!report_writer_available()) {
        why = report_writer_missing_text();
        return false;
    }
    if (path.isEmpty()) {
        why = QStringLiteral("не указан файл");
        return false;
    }
#if TRONVEL_KIT_HAVE_XLSXWRITER
    if (!all_finite(report, &why)) {
        why = QStringLiteral("Отчёт не сохранён: ") + why;
        return false;
    }
    // Found when the window was made, loaded now: a library that has gone
    // or lost a function since fails here, before any file is touched.
    QString load_error;
    const tronvel::xlsx::Functions* functions = tronvel::xlsx::load(&load_error);
    if (!functions) {
        why = QStringLiteral("Не удалось загрузить libxlsxwriter: ") + load_error;
        return false;
    }
    // Written beside the target under a short name, read back, then put in
    // its place; a link to a folder or a pipe is refused and left alone.
    const tronvel::SafeFile file(path);
    const bool written = file.write_by(
        [&](const QString& temp, QString* reason) {
            // The writer prints numbers through the C library: under a comma
            // locale 3.5 would reach the file as "3,5".
            const CNumericLocale c_numbers;
            // Lives inside the lambda, so the book is released before write_by() gets its result.
            // The scratch folder is the one holding temp.
            Writer writer(*functions, temp, QFileInfo(temp).absolutePath());
            return writer.write(report, reason);
        },
        check_workbook, nullptr);
    if (!written)
        why = QStringLiteral("Не удалось записать файл %1: %2")
                  .arg(QDir::toNativeSeparators(path), file.reason());
    return written;
#else
    // A build without the writer has already returned at the availability test; this line gives
    // that branch its return value.
    return false;
#endif
}

}  // namespace tronvel::kit
