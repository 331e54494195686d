// The workbook export, read back with openpyxl (a reader we did not write).

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "base/settings.h"
#include "store/history_manager.h"
#include "store/json_io.h"
#include "store/workbook_check.h"
#include "support/host_program.h"
#include "support/test_support.h"
#include "support/tmpfs_mount.h"

#ifdef TRONVEL_XLSXWRITER_FILE
#include <tronvel/spreadsheet_writer.h>
#endif

#ifdef Q_OS_UNIX
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // geteuid
#endif

using tronvel::Json;
using tronvel::RecordList;

namespace {

using test_support::records;

// Prints what openpyxl reads: sheets, the active one, the default font, and
// per sheet the header cells with their styles, the data rows, styled data
// cells and the six widths. Its string table reader only drops "x005F_";
// texts are decoded with its full _xHHHH_ rule instead, as spreadsheet
// programs read them.
const char* const READER = R"PY(
import json, sys, openpyxl, openpyxl.reader.excel
from openpyxl.cell.text import Text
from openpyxl.utils.escape import unescape
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse
def read_string_table(source):
    return [unescape(Text.from_tree(node).content) for _, node in iterparse(source)
            if node.tag == '{%s}si' % SHEET_MAIN_NS]
openpyxl.reader.excel.read_string_table = read_string_table
wb = openpyxl.load_workbook(sys.argv[1])
def colour(c):
    if c is None: return None
    return c.rgb if c.type == 'rgb' else '%s:%s' % (c.type, c.value)
def cell(c):
    v = c.value
    return {'t': type(v).__name__, 'v': v}
out = {'sheets': wb.sheetnames, 'active': wb.index(wb.active),
       'default_font': {'name': wb._fonts[0].name, 'sz': wb._fonts[0].sz}, 'data': []}
for ws in wb.worksheets:
    header = []
    for c in ws[1]:
        f, fill, a = c.font, c.fill, c.alignment
        header.append({'v': c.value, 'bold': bool(f.b), 'colour': colour(f.color), 'name': f.name,
                       'sz': f.sz, 'fill': fill.fill_type, 'fg': colour(fill.fgColor),
                       'bg': colour(fill.bgColor), 'horizontal': a.horizontal,
                       'vertical': a.vertical})
    rows = [[cell(c) for c in row] for row in ws.iter_rows(min_row=2, max_col=6)]
    styled = [c.coordinate for row in ws.iter_rows(min_row=2) for c in row if c.has_style]
    widths = [ws.column_dimensions[k].width for k in 'ABCDEF']
    out['data'].append({'header': header, 'rows': rows, 'styled': styled, 'widths': widths,
                        'max_column': ws.max_column})
print(json.dumps(out))
)PY";

// Runs READER in a Python child on the workbook and parses the single JSON object it prints. It
// returns false if the child fails or its output is not JSON. Callers must go by the return value:
// error is also filled on success, with the parser's own "no error" text, so a non-empty error
// proves nothing.
bool read_workbook(const QString& path, QJsonObject* out, QString* error) {
    const host_program::Run python =
        host_program::python({QStringLiteral("-c"), READER, host_program::path(path)});
    if (!python.ok()) {
        *error = python.failure();
        return false;
    }
    // Malformed output gives a null document, whose object() is empty, so out is overwritten even
    // when the parse fails. When the child itself fails, out is left alone.
    QJsonParseError parse;
    *out = QJsonDocument::fromJson(python.out, &parse).object();
    *error = parse.errorString();
    return parse.error == QJsonParseError::NoError;
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on with an empty book. The object
// is declared outside the do block so that the lines after it can use it, which means the macro
// cannot be the body of an unbraced if, nor be used twice with one name in a scope.
#define READ_BOOK(path, book)                                                      \
    QJsonObject book;                                                              \
    do {                                                                           \
        QString read_error;                                                        \
        QVERIFY2(read_workbook(path, &book, &read_error), qPrintable(read_error)); \
    } while (0)

// Takes one zero-based column from the data rows of a sheet as READER printed it; the header is
// not among them. toString() gives an empty string for whatever is not text, so a number or an
// empty cell shows as "". Use it for columns whose values are expected to be texts.
QStringList texts_of_column(const QJsonObject& sheet, int column) {
    QStringList out;
    for (const auto& row : sheet[QStringLiteral("rows")].toArray())
        out << row.toArray()[column].toObject()[QStringLiteral("v")].toString();
    return out;
}

// Names in a folder, hidden ones too: a stray temporary file shows here.
QStringList entries(const QString& folder) {
    // QDir sorts by name unless told otherwise, so the callers can compare with a list in a fixed
    // order. Without the System flag it leaves out named pipes, which is why refused_targets makes
    // its own listing.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison means
// something only if the expected bytes are not empty or the file is known to exist.
QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY here leaves only this helper: the failure is recorded, but the calling test goes on. The
// file is flushed and closed when f goes out of scope, so the bytes are on disk once the call
// returns.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// In sheet order, columns A to F. The tests address cells by the same zero-based index: 0 date, 3
// result, 4 favourite mark, 5 id.
const QStringList HEADERS = {"Дата", "Модуль", "Описание", "Результат", "В избранном", "ID"};

}  // namespace

// Most tests follow one path: fill the two lists of a HistoryManager directly, export into a
// temporary folder, then compare READER's view of the file and the folder's listing. The lists
// never need to be saved first. EXCEL_AVAILABLE is global to the program, so init and cleanup set
// it around each run of a test.
class TestExcelExport : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each data row, not just once per test, and a QSKIP here skips the
    // row about to run.
    void init() {
        // A build without the writer can only refuse.
        const QByteArrayList need_no_writer = {"writer_missing"};
        // The list matches by function name, so a renamed test that must run without the writer
        // has to be renamed there too, or it is skipped in the very build it is meant for.
        if (!tronvel::spreadsheet_writer_built_in() &&
            !need_no_writer.contains(QTest::currentTestFunction()))
            QSKIP("built without the spreadsheet writer");
        tronvel::EXCEL_AVAILABLE = true;
    }
    // Runs after a failed test as well, when a check has returned early, so the false set by
    // writer_missing does not reach later tests.
    void cleanup() { tronvel::EXCEL_AVAILABLE = tronvel::spreadsheet_writer_built_in(); }

    // The second record has only an id and a result, so the layout is also checked with cells left
    // empty in a row.
    void layout_data() {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QByteArray>("favorites");
        QTest::newRow("empty lists") << QByteArray("[]") << QByteArray("[]");
        QTest::newRow("records")
            << QByteArray(
                   R"([{"id":"2","date":"14.03.2026 15:30","module":"М","description":"д","result":1500},
               {"id":"1","result":"x"}])")
            << QByteArray(R"([{"id":"1","result":"x"}])");
    }
    // Sheets, order, active sheet, header styles, widths and nothing else
    // styled, for empty and filled lists alike.
    void layout() {
        QFETCH(QByteArray, history);
        QFETCH(QByteArray, favorites);
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(history.constData());
        store.favorites = records(favorites.constData());
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("book.xlsx"));
        store.export_to_excel(path);
        // The listing comes before the workbook is read, so it shows just what the export itself
        // left in the folder.
        QCOMPARE(entries(out.path()), QStringList{QStringLiteral("book.xlsx")});

        READ_BOOK(path, book);
        QCOMPARE(book["sheets"].toArray().toVariantList(),
                 (QVariantList{QStringLiteral("История расчётов"), QStringLiteral("Избранное")}));
        // Index 0 is the history sheet, so that is the one a spreadsheet program shows on opening.
        QCOMPARE(book["active"].toInt(), 0);
        const QJsonObject default_font = book["default_font"].toObject();
        // Header fills as alpha, red, green, blue in hex, indexed by sheet: history first,
        // favourites second. This order must match the sheet order checked above.
        const QStringList fills = {"FF1976D2", "FFFFA000"};
        const int data_rows[] = {int(store.history.size()), int(store.favorites.size())};
        for (int s = 0; s < 2; ++s) {
            const QJsonObject sheet = book["data"].toArray()[s].toObject();
            const QJsonArray header = sheet["header"].toArray();
            QCOMPARE(header.size(), 6);
            // Together with the header size this shows that no cell lies to the right of the ID
            // column, not even in a data row.
            QCOMPARE(sheet["max_column"].toInt(), 6);
            for (int c = 0; c < 6; ++c) {
                const QJsonObject h = header[c].toObject();
                QCOMPARE(h["v"].toString(), HEADERS[c]);
                QVERIFY(h["bold"].toBool());
                QCOMPARE(h["colour"].toString(), QStringLiteral("FFFFFFFF"));
                // No face or size of its own: the workbook's default applies.
                QCOMPARE(h["name"], default_font["name"]);
                QCOMPARE(h["sz"], default_font["sz"]);
                QCOMPARE(h["fill"].toString(), QStringLiteral("solid"));
                QCOMPARE(h["fg"].toString(), fills[s]);
                QCOMPARE(h["bg"].toString(), fills[s]);
                QCOMPARE(h["horizontal"].toString(), QStringLiteral("center"));
                // Only the horizontal alignment may be set; a vertical one, even the default
                // written out, would no longer read as null.
                QVERIFY(h["vertical"].isNull());
            }
            QCOMPARE(sheet["widths"].toArray().toVariantList(),
                     (QVariantList{20.0, 25.0, 40.0, 25.0, 15.0, 20.0}));
            // READER starts its rows at sheet row 2, so the header is not counted. With an empty
            // list the sheet ends at row 1, the range from row 2 is empty and the count is 0.
            QCOMPARE(sheet["rows"].toArray().size(), data_rows[s]);
            // READER collects styled cells from row 2 down, so this allows styles in the header
            // row alone.
            QCOMPARE(sheet["styled"].toArray().size(), 0);
        }
    }

    // Each row gives a record with one key, the column that key lands in, and what must be read
    // there. The Python type name is a column of its own because JSON has a single number type:
    // 1500 as int and 1500.0 as float would look the same once printed by READER.
    void cell_kinds_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("type");  // Python's type name as openpyxl gives it
        QTest::addColumn<QVariant>("value");
        QTest::newRow("date stays text") << QByteArray(R"({"date":"14.03.2026 15:30"})") << 0
                                         << "str" << QVariant("14.03.2026 15:30");
        // Text made of digits must not be turned into a number on the way: the id has to come back
        // as str, digit for digit, and the same holds for the numeric text in the result column
        // below.
        QTest::newRow("id of digits stays text")
            << QByteArray(R"({"id":"20260314153005"})") << 5 << "str" << QVariant("20260314153005");
        QTest::newRow("integer result")
            << QByteArray(R"({"result":1500})") << 3 << "int" << QVariant(1500.0);
        QTest::newRow("real result")
            << QByteArray(R"({"result":2.5})") << 3 << "float" << QVariant(2.5);
        // A number still, to the 16 significant digits the writer keeps.
        QTest::newRow("integer beyond 64 bits")
            << QByteArray(R"({"result":123456789012345678901234567890})") << 3 << "float"
            << QVariant(1.234567890123457e29);
        QTest::newRow("numeric text stays text")
            << QByteArray(R"({"result":"1500"})") << 3 << "str" << QVariant("1500");
        QTest::newRow("boolean") << QByteArray(R"({"result":true})") << 3 << "bool"
                                 << QVariant(true);
        QTest::newRow("numeric id") << QByteArray(R"({"id":7})") << 5 << "int" << QVariant(7.0);
        // A key that is absent, a null and an empty text all read back as an empty cell, so after
        // an export the three can no longer be told apart.
        QTest::newRow("missing key")
            << QByteArray(R"({"id":"1"})") << 3 << "NoneType" << QVariant();
        QTest::newRow("null") << QByteArray(R"({"result":null})") << 3 << "NoneType" << QVariant();
        QTest::newRow("empty text")
            << QByteArray(R"({"module":""})") << 1 << "NoneType" << QVariant();
        QTest::newRow("cyrillic and emoji") << QByteArray(R"({"description":"Москва 🚚 Казань"})")
                                            << 2 << "str" << QVariant("Москва 🚚 Казань");
        // The expected text is pieced together because a C++ hex escape takes every hex digit
        // after it: "\x01b" would be one character, not two. The length 5 counts a, 0x01, b, 0x1f
        // and c. The final NUL is added as a QChar, since it would otherwise be lost as the end of
        // the literal.
        QTest::newRow("control characters")
            << QByteArray(R"({"description":"a\u0001b\u001fc\u0000"})") << 2 << "str"
            << QVariant(QString::fromUtf8("a\x01"
                                          "b\x1f"
                                          "c",
                                          5) +
                        QChar(0));
        // An XML reader turns a bare carriage return into a line feed, so this text comes back
        // whole only if the writer stores each one in an escaped form.
        QTest::newRow("line ends and tab") << QByteArray(R"({"description":"a\r\nb\tc\rd"})") << 2
                                           << "str" << QVariant("a\r\nb\tc\rd");
        // Text that merely looks like an escape. READER decodes _x0041_ to "A", so the writer has
        // to escape the underscore itself for the text to come back as it was. The second word
        // does the same with lower-case hex digits.
        QTest::newRow("literal escape form") << QByteArray(R"({"description":"_x0041_ _x00e9_"})")
                                             << 2 << "str" << QVariant("_x0041_ _x00e9_");
        // XML 1.0 does not allow U+FFFE and U+FFFF even as character references, so they too have
        // to go through the _xHHHH_ form.
        QTest::newRow("non-characters")
            << QByteArray(R"({"description":"a\uFFFEb\uFFFF"})") << 2 << "str"
            << QVariant(QStringLiteral("a") + QChar(0xFFFE) + "b" + QChar(0xFFFF));
        // 32767 characters is the most a cell can hold and must still pass; failures has the case
        // with one more.
        QTest::newRow("longest text")
            << QByteArray(("{\"description\":\"" + std::string(32767, 'x') + "\"}").c_str()) << 2
            << "str" << QVariant(QString(32767, 'x'));
    }
    // Each value keeps its kind; texts read back as written.
    void cell_kinds() {
        QFETCH(QByteArray, record);
        QFETCH(int, column);
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        test_support::TempHome home;
        HistoryManager store;
        // Read as the store reads its files.
        const Json parsed = *tronvel::json_io::parse(record).value;
        // The same value goes into both lists, as a record of its own in each, so one data row
        // tests the code for both sheets.
        store.history = {tronvel::make_record(parsed)};
        store.favorites = {tronvel::make_record(parsed)};
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("kinds.xlsx"));
        store.export_to_excel(path);
        READ_BOOK(path, book);
        for (int s = 0; s < 2; ++s) {
            const QJsonObject cell = book["data"]
                                         .toArray()[s]
                                         .toObject()["rows"]
                                         .toArray()[0]
                                         .toArray()[column]
                                         .toObject();
            QCOMPARE(cell["t"].toString(), type);
            // The missing cases give an invalid QVariant, which becomes a JSON null, and that is
            // what READER prints for None.
            QCOMPARE(cell["v"], QJsonValue::fromVariant(value));
        }
    }

    // The marks are the expected texts of column 4 on the history sheet, one for each history
    // record in order. A record is marked when its id equals the id of some favourite, wherever
    // that favourite stands in its list.
    void favourite_mark_data() {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QByteArray>("favorites");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("same id or not")
            << QByteArray(R"([{"id":"1"},{"id":"2"}])") << QByteArray(R"([{"id":"3"},{"id":"1"}])")
            << QStringList{"Да", "Нет"};
        QTest::newRow("no favourites")
            << QByteArray(R"([{"id":"1"},{}])") << QByteArray("[]") << QStringList{"Нет", "Нет"};
        // A record without an id matches a favourite without one, although the two differ in
        // module: only the ids are compared, and two absent ids count as equal.
        QTest::newRow("missing id on both sides")
            << QByteArray(R"([{"module":"a"},{"id":"2"}])")
            << QByteArray(R"([{"id":"3"},{"module":"b"}])") << QStringList{"Да", "Нет"};
        // An absent id and a null id are the same thing here, so both history records match the
        // one favourite.
        QTest::newRow("missing id meets null id")
            << QByteArray(R"([{},{"id":null}])") << QByteArray(R"([{"id":null}])")
            << QStringList{"Да", "Да"};
        QTest::newRow("missing id, favourites all have one")
            << QByteArray(R"([{}])") << QByteArray(R"([{"id":"1"}])") << QStringList{"Нет"};
        // 1 and 1.0 are equal although one is stored as an integer and the other as a real.
        // Comparing the ids' JSON text, "1" with "1.0", would break this row.
        QTest::newRow("numbers compare by value")
            << QByteArray(R"([{"id":1},{"id":2}])") << QByteArray(R"([{"id":1.0}])")
            << QStringList{"Да", "Нет"};
        // The opposite limit: "1" and 1 look alike in a sheet but differ in kind, so they do not
        // match.
        QTest::newRow("text never equals number")
            << QByteArray(R"([{"id":"1"}])") << QByteArray(R"([{"id":1}])") << QStringList{"Нет"};
        // The stored flags say the reverse of the right answer on purpose: id 1 carries true but
        // is not in the favourites, id 2 carries false and is. Code that read the key would give
        // both marks wrong.
        QTest::newRow("own favorite key plays no part")
            << QByteArray(R"([{"id":"1","favorite":true},{"id":"2","favorite":false}])")
            << QByteArray(R"([{"id":"2"}])") << QStringList{"Нет", "Да"};
    }
    void favourite_mark() {
        QFETCH(QByteArray, history);
        QFETCH(QByteArray, favorites);
        QFETCH(QStringList, marks);
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(history.constData());
        store.favorites = records(favorites.constData());
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("marks.xlsx"));
        store.export_to_excel(path);
        READ_BOOK(path, book);
        const QJsonArray sheets = book["data"].toArray();
        QCOMPARE(texts_of_column(sheets[0].toObject(), 4), marks);
        // Whatever its data, each record on the favourites sheet is marked with a yes.
        for (const QString& mark : texts_of_column(sheets[1].toObject(), 4))
            QCOMPARE(mark, QStringLiteral("Да"));
        // The loop above passes on a sheet without rows, so the number of rows is checked as well.
        QCOMPARE(sheets[1].toObject()["rows"].toArray().size(), int(store.favorites.size()));
    }

    // Rows follow the list order; entries that are not maps are skipped.
    void rows_in_list_order() {
        test_support::TempHome home;
        HistoryManager store;
        // The array, the text and, one line down, the null pointer lie between or after real
        // records. They must leave no blank row: the ids read 3, 2, 1 in adjoining rows, and the
        // marks stay beside the right records.
        store.history = records(R"([{"id":"3"},[1,2],{"id":"2"},"text",{"id":"1"}])");
        // The list holds pointers, so an entry can also be null. The parsed text cannot produce
        // that, hence the direct push.
        store.history.push_back(nullptr);
        store.favorites = records(R"([{"id":"2"},42,{"id":"1"}])");
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("order.xlsx"));
        store.export_to_excel(path);
        READ_BOOK(path, book);
        const QJsonArray sheets = book["data"].toArray();
        QCOMPARE(texts_of_column(sheets[0].toObject(), 5), (QStringList{"3", "2", "1"}));
        QCOMPARE(texts_of_column(sheets[0].toObject(), 4), (QStringList{"Нет", "Да", "Да"}));
        QCOMPARE(texts_of_column(sheets[1].toObject(), 5), (QStringList{"2", "1"}));
    }

    // Each row puts one value that no cell can hold into the last record of one list. The history
    // sheet is written first, so a bad history value stops the export before the file is touched,
    // while a bad favourite comes after the history has been written. That is what history_written
    // says.
    void failures_data() {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QByteArray>("favorites");
        QTest::addColumn<QString>("bad");  // which record holds the bad value
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");  // JSON, or "nan" / "bad utf-8"
        QTest::addColumn<bool>("history_written");
        QTest::addColumn<QStringList>("in_message");
        const QByteArray two = R"([{"id":"1","result":1},{"id":"2","result":2}])";
        // The message has to name the sheet, the column heading and the sheet row. The header
        // takes row 1, so the only favourite is in row 2; in the next case the second history
        // record is in row 3.
        QTest::newRow("map in a favourite's result")
            << two << QByteArray(R"([{"id":"1"}])") << "favorite"
            << "result" << QByteArray(R"({"a":1})") << true
            << QStringList{"Избранное", "Результат", "2"};
        QTest::newRow("array in a history module")
            << two << QByteArray("[]") << "history"
            << "module" << QByteArray("[1]") << false
            << QStringList{"История расчётов", "Модуль", "3"};
        QTest::newRow("map in a history date")
            << two << QByteArray("[]") << "history"
            << "date" << QByteArray("{}") << false << QStringList{"История расчётов", "Дата"};
        QTest::newRow("array in a favourite id")
            << two << QByteArray(R"([{"id":"1"}])") << "favorite"
            << "id" << QByteArray("[]") << true << QStringList{"Избранное", "ID"};
        QTest::newRow("map in a favourite description")
            << two << QByteArray(R"([{"id":"1"}])") << "favorite"
            << "description" << QByteArray(R"({"x":[]})") << true
            << QStringList{"Избранное", "Описание"};
        QTest::newRow("NaN in a history result")
            << two << QByteArray("[]") << "history"
            << "result" << QByteArray("nan") << false << QStringList{"Результат"};
        QTest::newRow("text too long in a favourite")
            << two << QByteArray(R"([{"id":"1"}])") << "favorite"
            << "description" << QByteArray(("\"" + std::string(32768, 'y') + "\"").c_str()) << true
            << QStringList{"Описание", "32767"};
        // The limit counts UTF-16 units, not characters. 32766 letters and one emoji are 32767
        // characters, but the emoji takes two units, which makes 32768, one too many.
        QTest::newRow("emoji make the text too long")
            << two << QByteArray("[]") << "history"
            << "description" << QByteArray(("\"" + std::string(32766, 'y') + "🚚\"").c_str())
            << false << QStringList{"Описание", "32767"};
        // The largest double is about 1.8e308, so a number of 400 nines has no finite value as
        // one. The message gives the number of digits.
        QTest::newRow("integer beyond a double in a favourite")
            << two << QByteArray(R"([{"id":"1"}])") << "favorite"
            << "result" << QByteArray("400 digits") << true << QStringList{"Результат", "400"};
        QTest::newRow("bytes that are not UTF-8")
            << two << QByteArray("[]") << "history"
            << "module" << QByteArray("bad utf-8") << false << QStringList{"UTF-8"};
    }
    // A value no cell can hold: before the first write the old file stays;
    // after it the path holds the history sheet alone. No temp file stays.
    void failures() {
        QFETCH(QByteArray, history);
        QFETCH(QByteArray, favorites);
        QFETCH(QString, bad);
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, history_written);
        QFETCH(QStringList, in_message);
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(history.constData());
        store.favorites = records(favorites.constData());
        // back() needs a list that is not empty, and the row's expected sheet row counts on the
        // bad record being the last one. A new data row must keep to both.
        Json& target = bad == "history" ? *store.history.back() : *store.favorites.back();
        // The three special words are handled before Json::parse because none of them is valid
        // JSON. NaN and broken UTF-8 cannot be written in JSON at all, so they are put into the
        // parsed record directly.
        if (value == "nan")
            target[key.toStdString()] = std::nan("");
        else if (value == "400 digits")
            target[key.toStdString()] = tronvel::json_io::make_big_integer(std::string(400, '9'));
        else if (value == "bad utf-8")
            target[key.toStdString()] = std::string("a\xff\xfe");
        else
            target[key.toStdString()] = Json::parse(value.constData());

        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("fail.xlsx"));
        const QByteArray old_bytes = "what was there before";
        // Known bytes that are not a workbook: they show whether the export replaced the file,
        // even with another version that could not be read.
        write_bytes(path, old_bytes);
        // Stays empty if nothing is thrown, and then the check of the message parts below fails.
        // So an export that wrongly reports success is caught without a separate check.
        QString message;
        try {
            store.export_to_excel(path);
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        for (const QString& part : in_message)
            QVERIFY2(message.contains(part), qPrintable(message));
        // One entry, whether the old file stayed or a new one took its place: the failed export
        // cleaned up after itself in both cases.
        QCOMPARE(entries(out.path()), QStringList{QStringLiteral("fail.xlsx")});
        if (!history_written) {
            QCOMPARE(read_bytes(path), old_bytes);
            return;
        }
        READ_BOOK(path, book);
        QCOMPARE(book["sheets"].toArray().toVariantList(),
                 QVariantList{QStringLiteral("История расчётов")});
        // The file left behind is a complete workbook with both history records, not one broken
        // off at the favourite that failed.
        QCOMPARE(texts_of_column(book["data"].toArray()[0].toObject(), 5), (QStringList{"1", "2"}));
    }

    void unwritable_path_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing folder") << "missing folder";
        QTest::newRow("path is a folder") << "folder";
        QTest::newRow("read-only folder") << "read-only";
    }
    // The writer's failure is reported, never success, and nothing is left.
    void unwritable_path() {
        QFETCH(QString, kind);
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(R"([{"id":"1"}])");
        QTemporaryDir out;
        QString path;
        QByteArray old_bytes;
        if (kind == "missing folder") {
            path = out.filePath(QStringLiteral("no/such/folder/book.xlsx"));
        } else if (kind == "folder") {
            path = out.filePath(QStringLiteral("book.xlsx"));
            QVERIFY(QDir(out.path()).mkdir(QStringLiteral("book.xlsx")));
        } else {
#ifdef Q_OS_UNIX
            // Permission bits do not bind the superuser, so the export would succeed there and the
            // test would fail for no fault of the code.
            if (geteuid() == 0) QSKIP("the superuser writes into read-only folders");
#endif
#ifdef Q_OS_WIN
            QSKIP(
                "a folder's read-only mark does not stop writing into it on Windows; that "
                "takes access rights, which Wine does not enforce");
#endif
            path = out.filePath(QStringLiteral("ro/book.xlsx"));
            QVERIFY(QDir(out.path()).mkdir(QStringLiteral("ro")));
            old_bytes = "old";
            // Written while the folder still allows it; once the permissions below are set, no new
            // name can be created in it.
            write_bytes(path, old_bytes);
            // Read and execute without write: the folder can be listed and entered, so the old
            // file stays readable for the checks, but nothing can be created or renamed in it.
            QVERIFY(QFile::setPermissions(out.filePath("ro"), QFile::ReadOwner | QFile::ExeOwner));
        }
        QString message;
        try {
            store.export_to_excel(path);
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        // Only that something was reported is common to the three kinds, as the reason differs by
        // system and kind.
        QVERIFY(!message.isEmpty());
        if (kind == "folder") {
            QVERIFY(QFileInfo(path).isDir());
            QCOMPARE(entries(out.path()), QStringList{QStringLiteral("book.xlsx")});
            // The message shows the path with the platform's own separators, so the expected text
            // is converted too; comparing with the Qt form would fail on Windows.
            QVERIFY(message.contains(QDir::toNativeSeparators(path)));
        } else if (kind == "read-only") {
            QCOMPARE(read_bytes(path), old_bytes);
            QCOMPARE(entries(out.filePath("ro")), QStringList{QStringLiteral("book.xlsx")});
            // Write access is given back so that the temporary folder can delete its contents when
            // it goes out of scope.
            QFile::setPermissions(out.filePath("ro"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
    }

    // What may not be replaced is refused before anything is written.
    void refused_targets_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("in_message");
        QTest::newRow("read-only file") << "read-only"
                                        << "только для чтения";
        QTest::newRow("named pipe") << "fifo"
                                    << "не обычный файл";
    }
    // Both targets already exist when the export starts. The test wants a refusal with its own
    // wording, so an ordinary write error would not pass.
    void refused_targets() {
        QFETCH(QString, kind);
        QFETCH(QString, in_message);
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(R"([{"id":"1"}])");
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("book.xlsx"));
        if (kind == "read-only") {
            write_bytes(path, "old");
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        } else {
#ifdef Q_OS_UNIX
            // Mode 0600 gives the owner full access, so the refusal has to come from the kind of
            // file and not from its permissions. Opening a pipe for writing normally blocks until
            // a reader appears, so code that tried it would hang here.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
            QSKIP("no named pipes here");
#endif
        }
        QString message;
        try {
            store.export_to_excel(path);
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains(in_message), qPrintable(message));
        if (kind == "read-only") QCOMPARE(read_bytes(path), QByteArray("old"));
        // The System flag is what makes QDir list a named pipe. Through entries() the pipe would
        // be missing and the comparison would fail.
        QCOMPARE(
            QDir(out.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("book.xlsx")});
    }

    // A link to a workbook elsewhere: that workbook is replaced where it
    // lies, and the link stays a link.
    void linked_target() {
#ifndef Q_OS_UNIX
        QSKIP("symbolic links need a Unix system here");
#endif
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(R"([{"id":"new"}])");
        // Two folders, so that the link and its workbook do not share one: temporary files left
        // beside either of them would show in the listings at the end.
        QTemporaryDir out, elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("real.xlsx"));
        write_bytes(real, "old");
        const QString link = out.filePath(QStringLiteral("book.xlsx"));
        QVERIFY(QFile::link(real, link));
        store.export_to_excel(link);
        // Renaming a new file over the link's own path would put a plain file there, and the
        // target would read as empty.
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        READ_BOOK(real, book);
        QCOMPARE(texts_of_column(book["data"].toArray()[0].toObject(), 5), QStringList{"new"});
        QCOMPARE(entries(elsewhere.path()), QStringList{QStringLiteral("real.xlsx")});
        QCOMPARE(entries(out.path()), QStringList{QStringLiteral("book.xlsx")});
    }

    // The longest name a folder allows still works: temporary names are
    // short and live in a folder of their own.
    void long_name() {
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(R"([{"id":"1"}])");
        store.favorites = records(R"([{"id":"1"}])");
        QTemporaryDir out;
        // U+0436 takes two bytes in UTF-8, so the name has 117 * 2 + 5 = 239 bytes. That leaves 16
        // under the limit of 255: a temporary name made by adding a longer suffix to this one
        // could not be created.
        const QString name = QString(117, QChar(0x0436)) + QStringLiteral(".xlsx");
#ifndef Q_OS_WIN
        // Near the 255 bytes a Linux name may have (Windows counts UTF-16 units).
        QCOMPARE(QFile::encodeName(name).size(), 239);
#endif
        const QString path = out.filePath(name);
        store.export_to_excel(path);
        READ_BOOK(path, book);
        QCOMPARE(book["sheets"].toArray().size(), 2);
        QCOMPARE(entries(out.path()), QStringList{name});
    }

    // A folder too full for the new workbook: the export fails, the old
    // workbook stays whole and nothing is left behind.
    void full_folder() {
        test_support::TempHome home;
        HistoryManager store;
        QTemporaryDir out;
        test_support::TmpfsMount full(out.path(), 96);
        if (!full.ok()) QSKIP("cannot mount a tmpfs here (needs root)");
        const QString path = out.filePath(QStringLiteral("book.xlsx"));
        // This small export has to succeed, since it provides the old workbook that the large one
        // must not harm.
        store.history = records(R"([{"id":"old"}])");
        store.export_to_excel(path);
        const QByteArray before = read_bytes(path);
        // The records are added to the first one, which makes 3001, and each has its own id and
        // description, so the texts cannot be stored once and shared.
        for (int i = 0; i < 3000; ++i)
            store.history.push_back(tronvel::make_record(Json::object(
                {{"id", std::to_string(i)},
                 {"description", "рейс № " + std::to_string(i) + " " + std::string(40, 'x')}})));
        QString message;
        try {
            store.export_to_excel(path);
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        // Compared with the system's own text for a full disk, to be sure the export failed for
        // want of space and not for some other reason. strerror gives the local encoding, hence
        // fromLocal8Bit.
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(message));
        // Read before the bytes are compared: read_bytes gives an empty array on failure, so two
        // failed reads would compare equal. That the file still opens as a workbook rules this
        // out.
        READ_BOOK(path, book);
        QCOMPARE(read_bytes(path), before);
        QCOMPARE(texts_of_column(book["data"].toArray()[0].toObject(), 5), QStringList{"old"});
        QCOMPARE(entries(out.path()), QStringList{QStringLiteral("book.xlsx")});
    }

    // Leftovers of an export killed earlier go at the next export into the
    // folder; a live export's folder and lock stay.
    void leftovers_removed() {
        test_support::TempHome home;
        HistoryManager store;
        QTemporaryDir out;
        // A folder with the temporary prefix and no lock file beside it, as a killed export would
        // leave. It has a file inside, so removing it takes more than deleting an empty folder.
        QVERIFY(QDir(out.path()).mkpath(QStringLiteral(".tvx-0badf00d")));
        write_bytes(out.filePath(QStringLiteral(".tvx-0badf00d/b.xlsx")), "half a workbook");
        // Held by this test for the whole export, which stands for another export at work.
        // QLockFile gives up the lock and deletes its file when destroyed, so it has to stay in
        // scope until the listing is compared.
        QLockFile live(out.filePath(QStringLiteral(".tvx-11ve0000.lock")));
        QVERIFY(live.tryLock(0));
        QVERIFY(QDir(out.path()).mkpath(QStringLiteral(".tvx-11ve0000")));
        store.export_to_excel(out.filePath(QStringLiteral("book.xlsx")));
        // In name order, as entries() returns it. The unlocked folder is gone with its contents;
        // the locked one and its lock file remain.
        QCOMPARE(entries(out.path()),
                 (QStringList{QStringLiteral(".tvx-11ve0000"), QStringLiteral(".tvx-11ve0000.lock"),
                              QStringLiteral("book.xlsx")}));
    }

    // Under a comma-decimal locale (as QCoreApplication applies it from the
    // environment) the workbook still holds numbers a reader takes.
    void russian_locale() {
        // With a null pointer setlocale only asks. The answer is copied because the buffer it
        // returns may be overwritten by the next call.
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        // The C library's name for it: glibc's, or the Windows C runtime's.
        if (!std::setlocale(LC_ALL, "ru_RU.UTF-8") &&
            !std::setlocale(LC_ALL, "Russian_Russia.1251"))
            QSKIP("this machine has no Russian C locale");
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 3.5);
        // Only noted here and checked after the locale is restored: a failing check returns at
        // once and would leave the rest of the tests running under the Russian locale.
        const bool comma = QByteArray(probe) == "3,5";
        test_support::TempHome home;
        HistoryManager store;
        // A short fraction, a negative number with many digits, one usually written with an
        // exponent, and an integer. With a decimal comma in the file, the fractions would not read
        // back as these numbers.
        store.history = records(R"([{"id":"1","result":3.5},{"id":"2","result":-1234567.25},
                                    {"id":"3","result":1e-7},{"id":"4","result":1500}])");
        store.favorites = records(R"([{"id":"1","result":0.125}])");
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("ru.xlsx"));
        QString message;
        // The exception is caught, not left to end the test, so that the line restoring the locale
        // is reached.
        try {
            store.export_to_excel(path);
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        std::setlocale(LC_ALL, previous.c_str());
        QVERIFY2(comma, probe);  // the locale really writes a comma
        QVERIFY2(message.isEmpty(), qPrintable(message));
        READ_BOOK(path, book);
        const QJsonArray sheets = book["data"].toArray();
        QVariantList results;
        for (const auto& row : sheets[0].toObject()["rows"].toArray())
            results << row.toArray()[3].toObject()["v"].toVariant();
        QCOMPARE(results, (QVariantList{3.5, -1234567.25, 1e-7, 1500.0}));
        QCOMPARE(sheets[1].toObject()["rows"].toArray()[0].toArray()[3].toObject()["v"].toDouble(),
                 0.125);
    }

    // The read-back check finds what is wrong with a workbook file.
    void workbook_check_data() {
        // The row numbers include the header: two history records make 3, and one favourite makes
        // 2. Asking for 4 therefore describes a sheet that lacks a row.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("sheets");  // names, comma-separated
        QTest::addColumn<int>("history_rows");
        QTest::addColumn<bool>("good");
        QTest::newRow("as written") << ""
                                    << "История расчётов,Избранное" << 3 << true;
        QTest::newRow("a row missing") << ""
                                       << "История расчётов,Избранное" << 4 << false;
        // The file still has both sheets while only one is expected, so the check must also refuse
        // a sheet that nobody asked for.
        QTest::newRow("a sheet missing") << ""
                                         << "История расчётов" << 3 << false;
        // The row numbers are matched by name below, so only the order is wrong here.
        QTest::newRow("sheets in another order") << ""
                                                 << "Избранное,История расчётов" << 3 << false;
        QTest::newRow("cut short") << "truncate"
                                   << "История расчётов,Избранное" << 3 << false;
        QTest::newRow("a byte changed") << "flip"
                                        << "История расчётов,Избранное" << 3 << false;
        QTest::newRow("empty file") << "empty"
                                    << "История расчётов,Избранное" << 3 << false;
    }
    void workbook_check() {
        QFETCH(QString, damage);
        QFETCH(QString, sheets);
        QFETCH(int, history_rows);
        QFETCH(bool, good);
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(R"([{"id":"1"},{"id":"2"}])");
        store.favorites = records(R"([{"id":"1"}])");
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("book.xlsx"));
        store.export_to_excel(path);
        QByteArray bytes = read_bytes(path);
        // A zip archive keeps its directory at the end, so losing the last third takes the
        // directory with it.
        if (damage == "truncate") bytes.chop(bytes.size() / 3);
        // Flips a single bit a third of the way in. The length stays the same, so a check of the
        // size alone would not notice.
        if (damage == "flip") bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x20);
        if (damage == "empty") bytes.clear();
        // Removed and written anew in every case, the undamaged one too, so the rows differ only
        // in their bytes.
        QFile::remove(path);
        write_bytes(path, bytes);
        std::vector<tronvel::ExpectedSheet> expected;
        for (const QString& name : sheets.split(','))
            expected.push_back(
                {name, name == QStringLiteral("Избранное") ? 2u : std::size_t(history_rows)});
        const QString wrong = tronvel::check_workbook(path, expected);
        // check_workbook returns what is wrong, or an empty string for a good file. The comparison
        // with good thus tests both directions, and the text is shown if it fails.
        QVERIFY2(wrong.isEmpty() == good, qPrintable(wrong));
    }

    // A second export replaces the first one's file whole.
    void export_replaces_file() {
        test_support::TempHome home;
        HistoryManager store;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("book.xlsx"));
        // Three records and then one: if the second export wrote into the first file, the ids 2
        // and 3 would still stand below the 9.
        store.history = records(R"([{"id":"1"},{"id":"2"},{"id":"3"}])");
        store.export_to_excel(path);
        store.history = records(R"([{"id":"9"}])");
        store.export_to_excel(path);
        READ_BOOK(path, book);
        QCOMPARE(texts_of_column(book["data"].toArray()[0].toObject(), 5), QStringList{"9"});
        QCOMPARE(entries(out.path()), QStringList{QStringLiteral("book.xlsx")});
    }

#ifdef TRONVEL_XLSXWRITER_FILE
    // The writer was there at start (the flag is true) but cannot be loaded
    // at the export: the export fails with the reason, and the workbook
    // already at the path stays as it was.
    void writer_fails_to_load_data() {
        // The two cases fail at different points: one library file loads but lacks a function the
        // export needs, the other has gone by the time it is wanted.
        QTest::addColumn<bool>("removed");  // else: a library lacking a function
        QTest::addColumn<QString>("why");
        QTest::newRow("lacking a styling function")
            << false << QStringLiteral("нет функции format_set_align");
        // No particular reason is expected, because that text comes from the system's loader;
        // contains() accepts an empty string, so only the opening of the message counts.
        QTest::newRow("removed since start") << true << QString();
    }
    void writer_fails_to_load() {
        QFETCH(bool, removed);
        QFETCH(QString, why);
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(R"([{"id":"1"}])");
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("book.xlsx"));
        write_bytes(path, "old");
        QTemporaryDir lib;
        if (removed) {
            // A copy, so that the deletion below does not touch the library the other tests use.
            const QString copy = lib.filePath(QStringLiteral(TRONVEL_XLSXWRITER_FILE));
            QVERIFY(QFile::copy(tronvel::xlsx::library_file(), copy));
            tronvel::xlsx::use_library(copy);
            // The probe has to succeed while the file exists and the file has to go only after
            // that. In the other order the test would show a writer missing from the start, which
            // is the case writer_missing covers.
            QVERIFY(tronvel::xlsx::probe());
            QVERIFY(QFile::remove(copy));
        } else {
            tronvel::xlsx::use_library(QStringLiteral(TRONVEL_PARTIAL_WRITER));
        }
        QString message;
        try {
            store.export_to_excel(path);
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        // Done before the message is checked: cleanup does not reset the library, so a failing
        // check here would leave the following tests with the broken one.
        tronvel::xlsx::use_library(QString());
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось загрузить libxlsxwriter: ")),
                 qPrintable(message));
        QVERIFY2(message.contains(why), qPrintable(message));
        QCOMPARE(entries(out.path()), QStringList{QStringLiteral("book.xlsx")});
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
#endif

    // The one test that also runs in a build without the writer. It sets the flag itself, so it
    // takes the same path in a build that has one, and cleanup puts the flag back.
    void writer_missing() {
        test_support::TempHome home;
        HistoryManager store;
        store.history = records(R"([{"id":"1"}])");
        tronvel::EXCEL_AVAILABLE = false;
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("book.xlsx"));
        QString message;
        try {
            store.export_to_excel(path);
        } catch (const std::runtime_error& e) {
            message = QString::fromUtf8(e.what());
        }
        // Compared whole and not in part. The library's name comes from the settings function, so
        // the test follows if that name changes.
        QCOMPARE(message, QStringLiteral("Библиотека ") + tronvel::settings::spreadsheet_library() +
                              QStringLiteral(" не установлена"));
        // The refusal comes before any file is made: neither a workbook nor a temporary folder may
        // appear.
        QVERIFY(entries(out.path()).isEmpty());
    }
};

// The guiless form creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestExcelExport)
#include "test_excel_export.moc"
