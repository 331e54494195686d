// The JSON reader and writer, with python3's json module as the oracle.
#include <QFileInfo>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "store/json_io.h"
#include "support/host_program.h"

using tronvel::Json;
namespace json_io = tronvel::json_io;

// Compares the JSON reader and writer byte for byte with what python3 makes of the same data.
// Fixed rows and seeded random records pass through dump() and parse(), and same() checks that
// kinds and key order survive the way back. read_list(), which takes a document in pieces, is held
// against parse() on the same bytes. The tests share no data, but initTestCase() skips them all
// when python3 is missing. Json has to be declared as a metatype here, at global scope and ahead
// of the test class, because it serves as a column type in the data tables.
Q_DECLARE_METATYPE(tronvel::Json)

namespace {

// Runs a python3 script with `input` on standard input; its standard output.
QByteArray run_python(const QString& script, const QByteArray& input = {},
                      const QStringList& args = {}) {
    // Whatever follows the script of -c reaches it as sys.argv[1] and on; the random-record script
    // gets its seed that way.
    const host_program::Run python =
        host_program::python(QStringList{QStringLiteral("-c"), script} + args, input);
    // A failure comes back as plain text in place of the result. It is not the JSON a caller
    // expects, so the caller's comparison fails and shows the reason.
    if (!python.ok()) return "python failed: " + python.failure().toUtf8();
    return python.out;
}

// python3 reads `bytes` and writes them back in its own form.
const QString kPythonRedump = QStringLiteral(
    "import sys, json\n"
    "v = json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
    "sys.stdout.buffer.write(json.dumps(v, ensure_ascii=False, indent=2).encode('utf-8'))\n");

// Equal including the kind of every number and the sign of zero; NaN
// equals NaN here.
bool same(const Json& a, const Json& b) {
    // The kinds are compared first, so the integer 1 and the real 1.0 count as different here,
    // though the library's own == takes them as equal.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Json::value_t::number_float: {
            const double x = a.get<double>(), y = b.get<double>();
            // NaN is unequal to itself under ==, so it needs its own rule: equal when both are
            // NaN, different when only one is.
            if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
            // 0.0 == -0.0 holds, and only the sign bit tells them apart.
            return x == y && std::signbit(x) == std::signbit(y);
        }
        case Json::value_t::array:
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!same(a[i], b[i])) return false;
            return true;
        case Json::value_t::object: {
            if (a.size() != b.size()) return false;
            auto ia = a.begin();
            auto ib = b.begin();
            // Walks both maps in step, so the order of the keys counts: {"a":1,"b":2} differs from
            // {"b":2,"a":1}. The size check above keeps the second iterator from running past its
            // end.
            for (; ia != a.end(); ++ia, ++ib)
                if (ia.key() != ib.key() || !same(*ia, *ib)) return false;
            return true;
        }
        default:
            return a == b;
    }
}

// Random values that exercise the writer: every kind, awkward text and
// numbers, nesting.
class Generator {
public:
    // The seed is the generator's only input, so a failing run can be repeated from it.
    explicit Generator(unsigned seed) : rng_(seed) {}

    // A record with the fields of a history entry: fixed date and module, random text, and params
    // nested up to three further levels. The favorite key is left out about half the time, so
    // records differ in their keys too.
    Json record() {
        Json r = Json::object();
        r["id"] = digits(14);
        r["date"] = "14.03.2026 15:30";
        r["module"] = "🚛 Вельтран";
        r["description"] = text();
        r["result"] = text();
        r["params"] = map(3);
        if (pick(2)) r["favorite"] = true;
        return r;
    }

    Json value(int depth) {
        // Cases 7 and 8 are the containers. At depth 0 the draw stops at 6, which leaves only
        // plain values and ends the recursion. Reals and texts have two cases each, so they come
        // up twice as often as null, a truth value or an integer.
        switch (pick(depth > 0 ? 9 : 7)) {
            case 0:
                return nullptr;
            case 1:
                return pick(2) == 1;
            case 2:
                return integer();
            case 3:
            case 4:
                return real();
            case 5:
            case 6:
                return text();
            case 7:
                return map(depth - 1);
            default:
                return array(depth - 1);
        }
    }

private:
    Json map(int depth) {
        Json m = Json::object();
        const int n = pick(6);
        // A text drawn twice overwrites the earlier value, so the map may end up with fewer than n
        // keys. The empty text is a possible key as well.
        for (int i = 0; i < n; ++i) m[text()] = value(depth);
        return m;
    }

    Json array(int depth) {
        Json a = Json::array();
        const int n = pick(5);
        for (int i = 0; i < n; ++i) a.push_back(value(depth));
        return a;
    }

    Json integer() {
        switch (pick(5)) {
            case 0:
                // pick(2001) gives 0 to 2000, so the result runs from -1000 to 1000.
                return static_cast<std::int64_t>(pick(2001)) - 1000;
            case 1:
                return static_cast<std::int64_t>(rng_());
            case 2:
                // Setting the top bit puts the number above the int64 maximum, where only the
                // unsigned kind can hold it.
                return static_cast<std::uint64_t>(rng_()) | (1ULL << 63);
            case 3:
                // The first digit is drawn from 1 to 9, because digits() may begin with a zero and
                // JSON allows no leading zeros.
                return json_io::make_big_integer(
                    (pick(2) ? "-" : "") + std::string(1, '1' + pick(9)) + digits(19 + pick(30)));
            default:
                // This value has no positive counterpart in 64 bits, so a writer that negates it
                // first and then prints the digits would go wrong.
                return std::numeric_limits<std::int64_t>::min();
        }
    }

    Json real() {
        // Holds both sides of the points where python changes its notation: 1e-4 is written 0.0001
        // but 1e-05 stays as it is, and 1e15 is written in full while 1e16 becomes 1e+16. Both
        // zeros, the infinities, NaN and the ends of the double range are here too.
        static const double special[] = {700.0,
                                         3.5,
                                         1e-05,
                                         1e-4,
                                         1e16,
                                         1e15,
                                         -0.0,
                                         0.0,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         5e-324,
                                         std::numeric_limits<double>::max(),
                                         0.1 + 0.2,
                                         9999999999999998.0,
                                         123456789012345678.0};
        switch (pick(4)) {
            case 0:
                return special[pick(sizeof special / sizeof special[0])];
            case 1: {
                double d;
                const std::uint64_t bits = rng_();
                // Reads 64 random bits as a double, so any pattern may come up, subnormals and NaN
                // included. The copy by memcpy is the form the language permits.
                std::memcpy(&d, &bits, sizeof d);
                return d;
            }
            case 2:
                // An amount with at most two decimals, between minus and plus one million:
                // 1234.5678 becomes 123456.78, then 123457, then 1234.57.
                return std::round(std::uniform_real_distribution<double>(-1e6, 1e6)(rng_) * 100) /
                       100;
            default:
                // A number from 1 to 2 scaled by a power of two between -100 and 99, which spreads
                // the values evenly over many magnitudes.
                return std::ldexp(std::uniform_real_distribution<double>(1, 2)(rng_),
                                  pick(200) - 100);
        }
    }

    std::string text() {
        // Each piece is a complete UTF-8 sequence, so any joining of them is valid text. That
        // matters because the writer throws on text that is not UTF-8.
        static const char* const pieces[] = {"а",
                                             "Ж",
                                             "ё",
                                             "Вельтран",
                                             "🚛",
                                             "❤️",
                                             "🇷🇺",
                                             "中",
                                             "\xe2\x80\xa8",
                                             "\xc2\xa0",
                                             "é",
                                             "\"",
                                             "\\",
                                             "/",
                                             "\x7f",
                                             "\xf4\x8f\xbf\xbf",
                                             "a",
                                             "Z",
                                             "0",
                                             " ",
                                             "{",
                                             "]",
                                             ":"};
        std::string s;
        // Up to 11 pieces; none gives the empty text.
        const int n = pick(12);
        for (int i = 0; i < n; ++i) {
            if (pick(5) == 0)
                s.push_back(static_cast<char>(pick(0x20)));  // control characters, NUL too
            else
                s += pieces[pick(sizeof pieces / sizeof pieces[0])];
        }
        return s;
    }

    std::string digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + pick(10)));
        return s;
    }

    // A number from 0 to n - 1; n has to be above zero. The slight unevenness of the remainder
    // does not matter for test data.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

    // All draws come from this one sequence, so adding or moving a draw changes the values made
    // after it for the same seed.
    std::mt19937_64 rng_;
};

// Builds from the inside out in a loop, so depth costs no stack, and moves each level into the
// next instead of copying it. A depth of 3 gives [[[]]]; a depth of 1 gives [].
Json nested_arrays(int depth) {
    Json v = Json::array();
    for (int i = 1; i < depth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(v));
        v = std::move(outer);
    }
    return v;
}

// A file's bytes as read_list asks for them.
json_io::ReadAt from_memory(const QByteArray& bytes) {
    // The lambda keeps its own QByteArray, which shares the data, so the bytes live as long as the
    // reader holds the function.
    return [bytes](qint64 at, char* into, qint64 size) -> qint64 {
        // Cuts the request to what is left: of 10 bytes, asking for 4 at place 8 gives 2. At or
        // past the end it gives 0, the sign that there is no more.
        const qint64 n = std::max<qint64>(0, std::min<qint64>(size, bytes.size() - at));
        if (n) std::memcpy(into, bytes.constData() + at, static_cast<size_t>(n));
        return n;
    };
}

// What read_list made of `text` in pieces of `piece` bytes, against what
// parse() reads: the same records, or nothing where parse() finds a fault.
// Empty when they agree.
QString read_list_against_parse(const QByteArray& text, size_t piece, bool must_read) {
    const std::optional<tronvel::RecordList> list = json_io::read_list(from_memory(text), piece);
    const json_io::ParseResult whole = json_io::parse(text);
    const QString where = QStringLiteral(" in pieces of %1").arg(piece);
    // Giving up is allowed unless the row demands a result, because read_list() may refuse
    // documents that parse() accepts, such as one with a number beyond the double range.
    if (!list) return must_read ? QStringLiteral("not read") + where : QString();
    // The other direction is not allowed: what parse() refuses, or reads as something other than a
    // list, must not come out as a list here.
    if (!whole.value || !whole.value->is_array())
        return QStringLiteral("read although parse() gives no list") + where;
    // Checked before the loop, which indexes both lists by the same i.
    if (list->size() != whole.value->size()) return QStringLiteral("another length") + where;
    // The elements are held by pointer, so a null one counts as a difference and is caught before
    // it is followed.
    for (size_t i = 0; i < list->size(); ++i)
        if (!(*list)[i] || !same(*(*list)[i], (*whole.value)[i]))
            return QStringLiteral("element %1 differs").arg(i) + where;
    return {};
}

}  // namespace

// Tests come largely in pairs: QtTest calls the method ending in _data once to fill a table, then
// the method of the same name once for each row.
class TestJsonIo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A skip in initTestCase() skips the whole class.
        if (!host_program::present(QString::fromLatin1(host_program::kPython)))
            QSKIP("python3 oracle missing");
    }

    void writes_like_python_data() {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("700.0") << Json(700.0) << QByteArray("700.0");
        QTest::newRow("3.5") << Json(3.5) << QByteArray("3.5");
        QTest::newRow("1e-05") << Json(1e-05) << QByteArray("1e-05");
        QTest::newRow("0.0001") << Json(0.0001) << QByteArray("0.0001");
        // From 1e16 on python uses an exponent with a sign and two digits at least; the row below,
        // 1e15, is still written out in full with its ".0".
        QTest::newRow("1e16") << Json(1e16) << QByteArray("1e+16");
        QTest::newRow("1e15") << Json(1e15) << QByteArray("1000000000000000.0");
        QTest::newRow("-0.0") << Json(-0.0) << QByteArray("-0.0");
        // The shortest digits that read back to the same double, not a rounded 0.3.
        QTest::newRow("0.1+0.2") << Json(0.1 + 0.2) << QByteArray("0.30000000000000004");
        QTest::newRow("smallest") << Json(5e-324) << QByteArray("5e-324");
        QTest::newRow("largest") << Json(1.7976931348623157e308)
                                 << QByteArray("1.7976931348623157e+308");
        QTest::newRow("1.5e-300") << Json(1.5e-300) << QByteArray("1.5e-300");
        QTest::newRow("NaN") << Json(std::nan("")) << QByteArray("NaN");
        QTest::newRow("Infinity") << Json(HUGE_VAL) << QByteArray("Infinity");
        QTest::newRow("-Infinity") << Json(-HUGE_VAL) << QByteArray("-Infinity");
        QTest::newRow("int64 min")
            << Json(std::numeric_limits<std::int64_t>::min()) << QByteArray("-9223372036854775808");
        // Above the int64 maximum, so a writer that went through the signed kind would print -1.
        QTest::newRow("uint64 max") << Json(std::numeric_limits<std::uint64_t>::max())
                                    << QByteArray("18446744073709551615");
        QTest::newRow("big integer") << json_io::make_big_integer("-123456789012345678901234567890")
                                     << QByteArray("-123456789012345678901234567890");
        QTest::newRow("cyrillic and emoji") << Json("Вельтран 🚛 ❤️")
                                            << QByteArray("\"Вельтран 🚛 ❤️\"");
        QTest::newRow("quote and backslash") << Json("a\"b\\c/") << QByteArray("\"a\\\"b\\\\c/\"");
        QTest::newRow("short escapes") << Json("\b\f\n\r\t") << QByteArray("\"\\b\\f\\n\\r\\t\"");
        // The length is given because the text starts with a NUL, at which a plain literal would
        // end. The last byte, 0x7f, is expected as it is, without an escape.
        QTest::newRow("other controls") << Json(std::string("\x00\x01\x1f\x7f", 4))
                                        << QByteArray("\"\\u0000\\u0001\\u001f\x7f\"");
        QTest::newRow("line separator") << Json("\xe2\x80\xa8") << QByteArray("\"\xe2\x80\xa8\"");
        QTest::newRow("literals") << Json::array({nullptr, true, false})
                                  << QByteArray("[\n  null,\n  true,\n  false\n]");
        // Empty containers stay closed on one line, also inside a laid-out list.
        QTest::newRow("empty containers")
            << Json::array({Json::array(), Json::object()}) << QByteArray("[\n  [],\n  {}\n]");
        // The keys go in as z, then a. A map that sorts its keys would write them the other way
        // round and fail the row.
        Json nested = Json::object();
        nested["z"] = Json::array({1, Json::object({{"b", Json::array()}})});
        nested["a"] = Json::object();
        QTest::newRow("nested, key order kept")
            << nested
            << QByteArray(
                   "{\n  \"z\": [\n    1,\n    {\n      \"b\": []\n    }\n  ],\n  \"a\": {}\n}");
    }

    void writes_like_python() {
        QFETCH(Json, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(json_io::dump(value)), expected);
        // The oracle agrees with the written-out expectation.
        QCOMPARE(run_python(kPythonRedump, expected), expected);
    }

    void writes_lists_and_line_ends() {
        tronvel::RecordList list;
        // An empty list is two characters, with no line break between them.
        QCOMPARE(QByteArray::fromStdString(json_io::dump_list(list)), QByteArray("[]"));
        list.push_back(tronvel::make_record(Json::object({{"a", 1}})));
        list.push_back(tronvel::make_record(Json::object()));
        QCOMPARE(QByteArray::fromStdString(json_io::dump_list(list)),
                 QByteArray("[\n  {\n    \"a\": 1\n  },\n  {}\n]"));
        // The second argument replaces each line break of the layout; the indentation stays the
        // same.
        QCOMPARE(QByteArray::fromStdString(json_io::dump_list(list, "\r\n")),
                 QByteArray("[\r\n  {\r\n    \"a\": 1\r\n  },\r\n  {}\r\n]"));
    }

    // Our writer on random records, byte for byte against python3, and read
    // back by our reader to the same kinds and values.
    void random_records_match_python() {
        // Eight seeds of 150 records each. Python is started once for a whole list rather than
        // once for a record, which keeps the test quick.
        for (unsigned seed = 1; seed <= 8; ++seed) {
            Generator gen(seed);
            Json list = Json::array();
            for (int i = 0; i < 150; ++i) list.push_back(gen.record());
            const std::string ours = json_io::dump(list);
            // python3 reads our text and writes it anew. The bytes match only if it understood
            // each value as we meant it and would have laid it out the same way.
            QCOMPARE(run_python(kPythonRedump, QByteArray::fromStdString(ours)),
                     QByteArray::fromStdString(ours));
            const json_io::ParseResult back = json_io::parse(ours.data(), ours.size());
            QVERIFY2(back.value, qPrintable(back.error));
            // Byte equality cannot show what our own reader makes of the text, so each record is
            // compared with the one it came from; the message names its index.
            for (size_t i = 0; i < list.size(); ++i)
                QVERIFY2(same(list[i], (*back.value)[i]), qPrintable(QString::number(i)));
        }
    }

    // What python3 writes from its own random data reads back and writes
    // again byte for byte: kinds, exact reals and text all survive.
    void reads_what_python_writes() {
        QFile file(
            QStringLiteral(TRONVEL_SOURCE_DIR "/tests/fixtures/json/python_random_records.py"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(file.readAll());
        for (int seed = 1; seed <= 6; ++seed) {
            const QByteArray written = run_python(script, {}, {QString::number(seed)});
            // A list starts with a bracket, the failure text of run_python() does not, so a broken
            // script is reported here with its reason.
            QVERIFY2(written.startsWith('['), written.constData());
            const json_io::ParseResult read = json_io::parse(written);
            QVERIFY2(read.value, qPrintable(read.error));
            // The text is the only thing compared. A real read as an integer, or rounded on the
            // way, would come out with different digits.
            QCOMPARE(QByteArray::fromStdString(json_io::dump(*read.value)), written);
        }
    }

    // Kinds as read, shown through what the writer makes of them.
    void reads_kinds_data() {
        // The expected text tells the kind: an integer comes out as 700, a real as 700.0.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("integer") << QByteArray("700") << QByteArray("700");
        QTest::newRow("real with point") << QByteArray("700.0") << QByteArray("700.0");
        // An exponent alone makes a number real, even when its value is whole.
        QTest::newRow("real with exponent") << QByteArray("7E2") << QByteArray("700.0");
        // An integer has no negative zero, so the sign is dropped here, while the real in the next
        // row keeps it.
        QTest::newRow("minus zero integer") << QByteArray("-0") << QByteArray("0");
        QTest::newRow("minus zero real") << QByteArray("-0.0") << QByteArray("-0.0");
        QTest::newRow("exact real")
            << QByteArray("0.30000000000000004") << QByteArray("0.30000000000000004");
        // More digits than a double holds are rounded to the nearest one, then written in the
        // shortest form that reads back to it.
        QTest::newRow("many digits") << QByteArray("3.14159265358979323846264338327950288")
                                     << QByteArray("3.141592653589793");
        // Both exponents look harmless, but the digits before them push the value over the largest
        // double, about 1.8e308: 10e308 is 1e309, and -99.9E+307 is -9.99e308.
        QTest::newRow("overflow") << QByteArray("[10e308, -99.9E+307]")
                                  << QByteArray("[\n  Infinity,\n  -Infinity\n]");
        // Too small for any double, so zero remains, and the sign is kept with it.
        QTest::newRow("underflow")
            << QByteArray("[1e-400, -0.000001e-999]") << QByteArray("[\n  0.0,\n  -0.0\n]");
        // Where the reader itself gives up: python reads these all the same.
        QTest::newRow("beyond the double range")
            << QByteArray("[1e400, -1E+400, 0.5e400, 1.5e99999999999999999999, 0.0001e301]")
            << QByteArray("[\n  Infinity,\n  -Infinity,\n  Infinity,\n  Infinity,\n  1e+297\n]");
        // Integers have no limit on their digits and must come back unchanged. The text in "s"
        // looks like two huge numbers, one of them after an escaped quote; whatever the reader
        // does about such numbers must leave texts alone.
        QTest::newRow("integers of 400 digits")
            << QByteArray("{\"a\": [" + QByteArray(400, '9') + ", -1" + QByteArray(399, '0') +
                          "], \"s\": \"1e400\\\" 1e400\"}")
            << QByteArray("{\n  \"a\": [\n    " + QByteArray(400, '9') + ",\n    -1" +
                          QByteArray(399, '0') + "\n  ],\n  \"s\": \"1e400\\\" 1e400\"\n}");
        // Rounds to the smallest positive double, whose shortest form is 5e-324.
        QTest::newRow("subnormal") << QByteArray("4.9e-324") << QByteArray("5e-324");
        QTest::newRow("words") << QByteArray("[NaN,Infinity,-Infinity]")
                               << QByteArray("[\n  NaN,\n  Infinity,\n  -Infinity\n]");
        QTest::newRow("int64 edge")
            << QByteArray("[-9223372036854775808, 18446744073709551615]")
            << QByteArray("[\n  -9223372036854775808,\n  18446744073709551615\n]");
        // One past each edge of the row above: the uint64 maximum plus one, and the int64 minimum
        // minus one. Neither may turn into a real or wrap round.
        QTest::newRow("beyond 64 bits")
            << QByteArray("[18446744073709551616, -9223372036854775809]")
            << QByteArray("[\n  18446744073709551616,\n  -9223372036854775809\n]");
        QTest::newRow("escapes") << QByteArray("\"\\u00e9\\ud83d\\ude9b\\/\\u0000\"")
                                 << QByteArray("\"é🚛/\\u0000\"");
        // The last value wins but keeps the place of the first: a is 3 and still comes before b,
        // as in a python dict.
        QTest::newRow("duplicate keys") << QByteArray("{\"a\":1,\"b\":2,\"a\":3}")
                                        << QByteArray("{\n  \"a\": 3,\n  \"b\": 2\n}");
        QTest::newRow("whitespace") << QByteArray(" \t\r\n[ ] \n") << QByteArray("[]");
        QTest::newRow("two-byte edges")
            << QByteArray("\"\xc2\x80\xdf\xbf\xc2\x80\xdf\xbf\xdf\xbf\xc2\x80\xd0\x96\xd1\x8f\"")
            << QByteArray("\"\xc2\x80\xdf\xbf\xc2\x80\xdf\xbf\xdf\xbf\xc2\x80\xd0\x96\xd1\x8f\"");
    }

    void reads_kinds() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        const json_io::ParseResult r = json_io::parse(input);
        QVERIFY2(r.value, qPrintable(r.error));
        // The reader's result is seen only through dump(), so a fault in either of the two fails
        // the row.
        QCOMPARE(QByteArray::fromStdString(json_io::dump(*r.value)), expected);
        // Python gets the original input, not our output, so it confirms the expected reading
        // independently.
        QCOMPARE(run_python(kPythonRedump, input), expected);
    }

    void duplicate_keys_in_a_large_map() {
        // Past the size where the reader switches to a hash index.
        QByteArray text = "{";
        // Keys k0 to k39, each followed by a comma, which the two repeated keys below then
        // complete. One repeat is of an early key, the other of the latest one.
        for (int i = 0; i < 40; ++i)
            text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        text += "\"k3\":\"last\",\"k39\":null}";
        const json_io::ParseResult r = json_io::parse(text);
        QVERIFY2(r.value, qPrintable(r.error));
        // Forty, not 42: the repeats replace values and add no entries.
        QCOMPARE(r.value->size(), size_t(40));
        QCOMPARE(r.value->begin().key(), std::string("k0"));
        QCOMPARE((*r.value)["k3"], Json("last"));
        QVERIFY((*r.value)["k39"].is_null());
        QCOMPARE(QByteArray::fromStdString(json_io::dump(*r.value)),
                 run_python(kPythonRedump, text));
    }

    void rejects_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("only whitespace") << QByteArray("  \n ");
        QTest::newRow("truncated") << QByteArray("[{\"a\": 1,");
        // A number beyond the double range is accepted, yet the grammar around it still holds: no
        // letters after it and, in the next row, no leading zero.
        QTest::newRow("huge number run into a word") << QByteArray("[1e400x]");
        QTest::newRow("huge number with a leading zero") << QByteArray("[01e400]");
        QTest::newRow("truncated string") << QByteArray("[\"Вельт");
        QTest::newRow("truncated utf-8") << QByteArray("[\"\xd0\"]");
        // Found by the fuzzer: a multi-byte character cut off at the very end.
        QTest::newRow("key cut inside a character at the end") << QByteArray("{\"a\xE4");
        QTest::newRow("missing value") << QByteArray("{\"a\":}");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("two documents") << QByteArray("[1] [2]");
        // The byte count is passed because the constructor would otherwise stop at the NUL inside
        // the literal and test a valid document.
        QTest::newRow("nul after document") << QByteArray("[1]\0[2]", 7);
        QTest::newRow("nul in string") << QByteArray("[\"a\0b\"]", 7);
        QTest::newRow("byte 0xff") << QByteArray("[\"\xff\"]");
        QTest::newRow("overlong form") << QByteArray("[\"\xc0\xaf\"]");
        QTest::newRow("raw surrogate") << QByteArray("[\"\xed\xa0\x80\"]");
        // Half of a surrogate pair is no character and has no UTF-8 form, so it is refused in a
        // value as in a key.
        QTest::newRow("lone low surrogate escape") << QByteArray("[\"\\udc00\"]");
        QTest::newRow("lone high surrogate escape") << QByteArray("[\"\\ud800x\"]");
        QTest::newRow("lone surrogate in key") << QByteArray("{\"\\udfff\": 1}");
        QTest::newRow("raw control character") << QByteArray("[\"a\x01\"]");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[]");
        // Of the words for special reals only NaN, Infinity and -Infinity are read, spelled
        // exactly so.
        QTest::newRow("Inf") << QByteArray("[Inf]");
        QTest::newRow("-NaN") << QByteArray("[-NaN]");
        QTest::newRow("nan") << QByteArray("[nan]");
        QTest::newRow("leading zero") << QByteArray("[01]");
        QTest::newRow("bare point") << QByteArray("[1.]");
        QTest::newRow("single quotes") << QByteArray("['a']");
        QTest::newRow("comment") << QByteArray("[1 /* x */]");
        QTest::newRow("1001 levels") << QByteArray(1001, '[') + QByteArray(1001, ']');
        // Input like this must end in an error. A reader that calls itself once for each level,
        // without a limit, would use up the stack. The two rows after it never close what they
        // open.
        QTest::newRow("a million levels") << QByteArray(1000000, '[') + QByteArray(1000000, ']');
        QTest::newRow("a million open levels") << QByteArray(1000000, '[');
        QTest::newRow("a million open maps") << QByteArray("{\"a\":").repeated(1000000);
    }

    void rejects() {
        QFETCH(QByteArray, input);
        const json_io::ParseResult r = json_io::parse(input);
        // A refusal shows in both parts of the result: no value, and a text that says why.
        QVERIFY(!r.value);
        QVERIFY(!r.error.isEmpty());
    }

    // Text is checked eight bytes at a time where it can: the bad byte is
    // found and named wherever it falls in such a run.
    void names_the_byte_that_is_not_utf8_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("at");
        // 18 bytes long, counting the bracket and the quote, so a bad byte appended to it stands
        // at place 18. The expected places count bytes from 0, not characters.
        const QByteArray ascii = "[\"Moscow to Kazan ";
        const QByteArray cyrillic = "[\"Москва — Казань ";
        QTest::newRow("after ASCII, first of a word") << ascii + "\xff tent\"]" << ascii.size();
        QTest::newRow("after ASCII, late in a word") << QByteArray("[\"abcdefghijk\xfe\"]") << 13;
        QTest::newRow("after Cyrillic") << cyrillic + "\xff\"]" << cyrillic.size();
        // The literal is split because a hex escape in C++ takes all the hex digits that follow
        // it, and "A" would be one. The place named is that of the start byte, not of the byte
        // that fails to continue it.
        QTest::newRow("two-byte start, ASCII after it")
            << cyrillic + "\xd0" + "A and more text\"]" << cyrillic.size();
        QTest::newRow("two-byte start cut by the quote") << cyrillic + "\xd1\"]" << cyrillic.size();
        QTest::newRow("overlong two-byte form") << ascii + "\xc1\xbf\"]" << ascii.size();
        QTest::newRow("continuation byte alone") << cyrillic + "\x80 ok\"]" << cyrillic.size();
        // Two bytes for the brace and the quote, 16 for the eight Cyrillic letters and one for the
        // hyphen put the fault at 19.
        QTest::newRow("in a key") << QByteArray("{\"Вельтран-") + "\xd0\x28\": 1}" << 19;
        // Runs of two-byte characters are checked eight bytes at a time too:
        // one bad pair in sixteen bytes of "Ж", at each place.
        const struct {
            const char* name;
            QByteArray pair;
        } bad_pairs[] = {{"overlong C0", "\xc0\x80"},        {"overlong C1", "\xc1\xbf"},
                         {"ASCII after a lead", "\xd0\x41"}, {"lead after a lead", "\xd0\xd0"},
                         {"continuation first", "\x96\xd0"}, {"three-byte lead", "\xe0\x96"}};
        // Six kinds of bad pair at eight places give 48 rows.
        for (const auto& bad : bad_pairs) {
            for (int k = 0; k < 8; ++k) {
                QByteArray run = QByteArray("Ж").repeated(8);
                // Two bytes replace two bytes, so the run stays 16 bytes long. With the bracket
                // and the quote before it, pair k starts at 2 + 2k: pair 3 is expected at 8.
                run.replace(2 * k, 2, bad.pair);
                QTest::addRow("%s, pair %d of a two-byte run", bad.name, k)
                    << "[\"" + run + "\"]" << 2 + 2 * k;
            }
        }
    }

    void names_the_byte_that_is_not_utf8() {
        QFETCH(QByteArray, input);
        QFETCH(int, at);
        const json_io::ParseResult r = json_io::parse(input);
        QVERIFY(!r.value);
        // The whole message is compared, so a change of its wording in the reader has to be made
        // here too.
        QCOMPARE(r.error, QStringLiteral("текст не в UTF-8 (байт %1)").arg(at));
    }

    // The control characters 0x1A-0x1F are refused wherever they lie in
    // memory, in a text or out of one, and named by their place, unless a
    // fault before them is named first.
    void late_control_characters_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        const QString control = QStringLiteral("недопустимый управляющий символ (байт %1)");
        // The bracket, the quote and 40 letters come first, which puts the control character at
        // 42.
        for (int c = 0x1A; c <= 0x1F; ++c)
            QTest::addRow("0x%X in a text", c)
                << "[\"" + QByteArray(40, 'a') + char(c) + "\"]" << control.arg(42);
        // One to 15 blanks, with the rows above standing for none, move the character through all
        // 16 positions relative to a 16-byte boundary. Its expected place moves along: 3 blanks
        // give 45.
        for (int lead = 1; lead < 16; ++lead)
            QTest::addRow("in a text after %d blanks", lead)
                << QByteArray(lead, ' ') + "[\"" + QByteArray(40, 'a') + "\x1b\"]"
                << control.arg(lead + 42);
        QTest::newRow("in a key") << QByteArray("{\"" + QByteArray(30, 'k') + "\x1f\": 1}")
                                  << control.arg(32);
        QTest::newRow("out of a text") << QByteArray("[1,\x1b 2]") << control.arg(3);
        QTest::newRow("after the list") << QByteArray("[1]\x1f") << control.arg(3);
        // Two faults in one document: the byte at 2 is named, not the control character that
        // follows much later.
        QTest::newRow("a fault before it")
            << QByteArray("[\"\xff\", \"" + QByteArray(40, 'a') + "\x1b\"]")
            << QStringLiteral("текст не в UTF-8 (байт 2)");
    }

    void late_control_characters() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        const json_io::ParseResult r = json_io::parse(text);
        QVERIFY(!r.value);
        QCOMPARE(r.error, error);
        // Reading in pieces must refuse the same texts, both when cut every 7 bytes and in pieces
        // of the usual size.
        for (size_t piece : {size_t(7), json_io::LIST_PIECE})
            QVERIFY(!json_io::read_list(from_memory(text), piece));
    }

    void nesting_limit() {
        const QByteArray deepest =
            QByteArray(json_io::MAX_DEPTH, '[') + QByteArray(json_io::MAX_DEPTH, ']');
        const json_io::ParseResult r = json_io::parse(deepest);
        QVERIFY2(r.value, qPrintable(r.error));
        // The writer takes what the reader takes, and refuses one level more.
        const std::string written = json_io::dump(*r.value);
        QVERIFY(json_io::parse(written.data(), written.size()).value);
        // One level over the limit cannot come from parse(), so the value is built in memory.
        QVERIFY_EXCEPTION_THROWN(json_io::dump(nested_arrays(json_io::MAX_DEPTH + 1)),
                                 std::runtime_error);
        // A list of records counts as one level.
        tronvel::RecordList list{tronvel::make_record(nested_arrays(json_io::MAX_DEPTH))};
        // The record alone is exactly at the limit; the list around it makes one level too many.
        QVERIFY_EXCEPTION_THROWN(json_io::dump_list(list), std::runtime_error);
    }

    // These values are made in memory and so bypass the reader's checks. The writer has to refuse
    // them itself, or it would produce files that cannot be read back.
    void writer_refuses_data() {
        QTest::addColumn<Json>("value");
        QTest::newRow("text not utf-8") << Json("a\xff");
        QTest::newRow("truncated sequence") << Json("\xd0");
        QTest::newRow("surrogate bytes") << Json("\xed\xb0\x80");
        QTest::newRow("above U+10FFFF") << Json("\xf4\x90\x80\x80");
        QTest::newRow("key not utf-8") << Json::object({{"\xc0\xaf", 1}});
        // The library has a binary kind for which JSON has no notation. It sits inside an array
        // here, so the check has to reach nested values.
        QTest::newRow("binary") << Json::array({Json::binary({1, 2, 3})});
    }

    void writer_refuses() {
        QFETCH(Json, value);
        QVERIFY_EXCEPTION_THROWN(json_io::dump(value), std::runtime_error);
    }

    void huge_inputs() {
        // 64 MiB of whitespace around an empty list.
        QByteArray spaces(64 << 20, ' ');
        // The brackets replace two blanks in the middle, leaving about 32 MiB of whitespace on
        // either side.
        spaces[spaces.size() / 2] = '[';
        spaces[spaces.size() / 2 + 1] = ']';
        const json_io::ParseResult blank = json_io::parse(spaces);
        QVERIFY2(blank.value && blank.value->is_array(), qPrintable(blank.error));

        // An integer of 300 digits would still fit the range of a double, but only rounded. It has
        // to stay an exact integer.
        const QByteArray digits = "[" + QByteArray(300, '7') + "]";
        const json_io::ParseResult big = json_io::parse(digits);
        QVERIFY2(big.value, qPrintable(big.error));
        QVERIFY(json_io::is_big_integer((*big.value)[0]));
        QCOMPARE(QByteArray::fromStdString(json_io::dump(*big.value)),
                 "[\n  " + QByteArray(300, '7') + "\n]");

        // One text of 20 MiB, written and read back.
        const std::string long_text(20 << 20, 'x');
        const std::string quoted = json_io::dump(Json(long_text));
        QCOMPARE(json_io::parse(quoted.data(), quoted.size()).value->get<std::string>(), long_text);
    }

    // A list of some MiB: what it reads to must be what python reads,
    // whatever the layout, and an error late in it is placed in the whole
    // document.
    void large_lists_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("error_at");  // -1: the list reads

        Generator gen(42);
        Json list = Json::array();
        std::string ours;
        // Adds 2000 records at a time and writes the whole list again, until the text reaches 5
        // MiB.
        while (ours.size() < (5u << 20)) {
            for (int i = 0; i < 2000; ++i) list.push_back(gen.record());
            ours = json_io::dump(list);
        }
        const QByteArray text = QByteArray::fromStdString(ours);
        const qint64 none = -1;
        // Where a top-level element ends, about `share` of the way in.
        auto element_end = [&](double share) {
            // Looks for the line that closes a top-level element and steps over the line break,
            // two blanks and the brace. The result is the place of the comma after that element.
            return text.indexOf("\n  },\n", static_cast<int>(text.size() * share)) + 4;
        };

        QTest::newRow("our layout") << text << none;
        QTest::newRow("CR LF line ends")
            << QByteArray::fromStdString(json_io::dump(list, "\r\n")) << none;
        const QString indent_four = QStringLiteral(
            "import sys, json\n"
            "v = json.loads(sys.stdin.buffer.read())\n"
            "sys.stdout.buffer.write(json.dumps(v, ensure_ascii=False, indent=4).encode())\n");
        QTest::newRow("four blanks") << run_python(indent_four, text) << none;
        // The library's own writer, used for its layout without line breaks. It spells some values
        // differently, NaN as null for one, which does no harm: our reading is compared with
        // python's reading of this same text.
        QTest::newRow("one line") << QByteArray::fromStdString(list.dump()) << none;
        {
            // Every element closes an inner map on a line like a top-level
            // element's end: cuts there do not read, the whole list does.
            QByteArray deeper = "[\n  ";
            // Each element is {"a": [{"b": 0}, {"c": 2}]} with its inner map closed at the
            // indentation of a top-level one. The trailing comma of the last round is completed by
            // the {} below.
            for (int i = 0; i < 120000; ++i)
                deeper +=
                    "{\"a\": [\n  {\"b\": " + QByteArray::number(i) + "\n  },\n  {\"c\": 2}]},\n  ";
            deeper += "{}\n]";
            QTest::newRow("element ends laid out deeper") << deeper << none;
        }
        // The text ends in a line break and a bracket, so two bytes from the end is the place for
        // one more element.
        QTest::newRow("a huge number at the end")
            << QByteArray(text).insert(text.size() - 2, ",\n  1e400") << none;
        QTest::newRow("a repeated key at the end")
            << QByteArray(text).insert(text.size() - 2, ",\n  {\"k\": 1, \"k\": 2}") << none;

        // Eleven is the length of the key, the colon, the blank and the opening quote together, so
        // this is the first byte of a module name past 70 per cent of the text.
        const int bad = text.indexOf("\"module\": \"", text.size() * 7 / 10) + 11;
        QTest::newRow("not utf-8 in a late part")
            << QByteArray(text).replace(bad, 1, "\xff") << qint64(bad);
        // The comma after an element near the middle. The next row blanks it out, the one after
        // doubles it, and then the second comma, at middle + 1, is the fault.
        const int middle = element_end(0.5);
        QTest::newRow("a comma missing between two parts")
            << QByteArray(text).replace(middle, 1, " ") << qint64(middle);
        QTest::newRow("an empty element")
            << QByteArray(text).insert(middle, ",") << qint64(middle + 1);
        // One past the comma, so the NUL takes the place of the line break between two elements.
        const int later = element_end(0.6) + 1;
        QTest::newRow("a NUL byte between elements")
            << QByteArray(text).replace(later, 1, QByteArray(1, '\0')) << qint64(later);
        // The second list starts after the first and one blank, hence size + 1.
        QTest::newRow("two lists") << text + " " + text << qint64(text.size() + 1);
        // MAX_DEPTH brackets would be allowed on their own, but they stand inside the outer list,
        // which already takes one level.
        QTest::newRow("too deep at the end")
            << QByteArray(text).insert(text.size() - 2, ",\n  " +
                                                            QByteArray(json_io::MAX_DEPTH, '[') +
                                                            QByteArray(json_io::MAX_DEPTH, ']'))
            << qint64(text.size() + 3 + json_io::MAX_DEPTH);
        QTest::newRow("cut short") << text.left(text.size() - 2) << qint64(text.size() - 2);
        {
            // A last element so long that the last cut falls after it.
            const QByteArray trailing = text.left(text.size() - 2) + ",\n  {\"a\": \"" +
                                        QByteArray(2 << 20, 'x') + "\"\n  },\n]";
            QTest::newRow("a comma after the last element")
                << trailing << qint64(trailing.size() - 1);
        }
    }

    void large_lists() {
        QFETCH(QByteArray, text);
        QFETCH(qint64, error_at);
        const json_io::ParseResult r = json_io::parse(text);
        // For a list that reads, the oracle is python's reading of the same text, so no expected
        // output has to be stored in the table.
        if (error_at < 0) {
            QVERIFY2(r.value, qPrintable(r.error));
            QCOMPARE(QByteArray::fromStdString(json_io::dump(*r.value)),
                     run_python(kPythonRedump, text));
            return;
        }
        QVERIFY(!r.value);
        // The place is the whole document's, not a part's.
        const QRegularExpressionMatch at =
            QRegularExpression(QStringLiteral("\\(байт (\\d+)\\)$")).match(r.error);
        // Relies on each error here ending in its place in brackets, in the form "(байт N)".
        QVERIFY2(at.hasMatch(), qPrintable(r.error));
        // The reader may name a byte beside the fault, so 16 bytes of leeway are given. The faults
        // lie megabytes into the text, so a place counted from the start of some later part would
        // still be far off.
        QVERIFY2(std::abs(at.captured(1).toLongLong() - error_at) <= 16,
                 qPrintable(r.error + QStringLiteral(", expected near %1").arg(error_at)));
    }

    // Lists read piece by piece: every cut, wherever it falls (in a number,
    // an escape, a character, between elements), reads as the whole does;
    // a fault, or what the pieces do not take, gives nothing.
    void reads_lists_in_pieces_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("must_read");  // false: parse() reads it, the pieces may not
        QTest::newRow("empty list") << QByteArray(" [ ] \n") << true;
        QTest::newRow("records")
            << QByteArray(
                   "[{\"module\": \"🚛 Вельтран\", \"params\": {\"a\": 700.0, \"b\": "
                   "[1, -2e-3, true, false, null]}}, {\"id\": \"20260314153005\"}]")
            << true;
        QTest::newRow("numbers and words as elements")
            << QByteArray("[123456789, -0.5, 7E2, NaN, -Infinity, Infinity, null, true, 0]")
            << true;
        QTest::newRow("escapes")
            << QByteArray("[\"a\\\"b\\\\c\\u00e9\\ud83d\\ude9b\", {\"k\\n\": \"\\t\"}]") << true;
        QTest::newRow("repeated keys") << QByteArray("[{\"a\": 1, \"b\": 2, \"a\": 3}]") << true;
        QTest::newRow("blanks of every kind") << QByteArray("\r\n\t[\n  1 ,\n\t2\r\n]\n  ") << true;
        QTest::newRow("integer beyond 64 bits")
            << QByteArray("[1, " + QByteArray(30, '9') + ", 2]") << true;
        // As many levels as parse() itself takes; the limit must not be lower when the text
        // arrives in pieces.
        QTest::newRow("nesting at the limit")
            << QByteArray(json_io::MAX_DEPTH, '[') + QByteArray(json_io::MAX_DEPTH, ']') << true;
        // parse() reads this one, so false does not mean a faulty document. If the pieces do read
        // it, the result still has to match.
        QTest::newRow("number beyond the double range") << QByteArray("[1, 1e400]") << false;
        QTest::newRow("one level too deep")
            << QByteArray(json_io::MAX_DEPTH + 1, '[') + QByteArray(json_io::MAX_DEPTH + 1, ']')
            << false;
        QTest::newRow("not a list") << QByteArray("{\"a\": [1]}") << false;
        QTest::newRow("a text") << QByteArray("\"[1]\"") << false;
        QTest::newRow("nothing") << QByteArray("") << false;
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf[1]") << false;
        QTest::newRow("trailing comma") << QByteArray("[1, 2,]") << false;
        QTest::newRow("comma first") << QByteArray("[,1]") << false;
        QTest::newRow("comma missing") << QByteArray("[1 2]") << false;
        QTest::newRow("two lists") << QByteArray("[1] [2]") << false;
        QTest::newRow("cut short") << QByteArray("[1, {\"a\": 2") << false;
        QTest::newRow("cut in a number") << QByteArray("[1, 2") << false;
        // Given with its length, as the NUL would otherwise end the literal early.
        QTest::newRow("NUL between elements") << QByteArray("[1\0, 2]", 7) << false;
        QTest::newRow("NUL after the list") << QByteArray("[1]\0", 4) << false;
        QTest::newRow("not utf-8") << QByteArray("[\"ab\", \"\xd0\"]") << false;
        QTest::newRow("bad escape") << QByteArray("[\"\\u12\", 1]") << false;
    }

    void reads_lists_in_pieces() {
        QFETCH(QByteArray, text);
        QFETCH(bool, must_read);
        // From one byte at a time to one more than the whole text. Each place in the text is thus
        // a cut for some size, and the last sizes take everything at once.
        for (size_t piece = 1; piece <= static_cast<size_t>(text.size()) + 1; ++piece) {
            const QString fault = read_list_against_parse(text, piece, must_read);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    // A read that fails, at the start or half-way, gives nothing.
    void read_list_when_the_read_fails() {
        const QByteArray text = "[{\"a\": 1}, {\"b\": 2}, {\"c\": 3}]";
        // The text has 30 bytes, more than three pieces of 8, so a failure after 0, 1 or 2 good
        // reads comes before its end.
        for (int good_reads : {0, 1, 2}) {
            int reads = 0;
            const json_io::ReadAt failing = [&](qint64 at, char* into, qint64 size) -> qint64 {
                // With good_reads at 2, the first two calls deliver bytes and the third returns
                // -1, the sign of a failed read.
                if (reads++ >= good_reads) return -1;
                return from_memory(text)(at, into, size);
            };
            QVERIFY2(!json_io::read_list(failing, 8), qPrintable(QString::number(good_reads)));
        }
    }

    // The long lists above, in the store's own pieces.
    void large_lists_in_pieces_data() { large_lists_data(); }

    void large_lists_in_pieces() {
        QFETCH(QByteArray, text);
        QFETCH(qint64, error_at);
        // This has to match the row's name in large_lists_data() exactly. After a renaming the row
        // would demand a result that the pieces are free to refuse.
        const bool huge = QTest::currentDataTag() == QLatin1String("a huge number at the end");
        // Rows with an expected error, and the one with the huge number, need not be read; when
        // they are, the result has to agree with parse().
        const QString fault =
            read_list_against_parse(text, json_io::LIST_PIECE, error_at < 0 && !huge);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Called without a piece size, so the default is covered too.
        if (error_at >= 0) QVERIFY(!json_io::read_list(from_memory(text)));
    }

    void values_equal_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("maps in any key order")
            << QByteArray("{\"a\":1,\"b\":[2,{\"c\":3,\"d\":4}]}")
            << QByteArray("{\"b\":[2,{\"d\":4,\"c\":3}],\"a\":1}") << true;
        // Numbers are equal by value, whatever their kind, unlike in same() above.
        QTest::newRow("3 and 3.0") << QByteArray("{\"n\":3}") << QByteArray("{\"n\":3.0}") << true;
        QTest::newRow("0 and -0.0") << QByteArray("0") << QByteArray("-0.0") << true;
        // Both have all 64 bits set, so a comparison that casts one to the other's type would call
        // them equal.
        QTest::newRow("uint64 and int64")
            << QByteArray("18446744073709551615") << QByteArray("-1") << false;
        // As a double, 2^53 + 1 rounds to 2^53, so turning the integer into a real before
        // comparing would give a false match. The next row does the same at the int64 maximum.
        QTest::newRow("2^53+1 and 2^53 as real")
            << QByteArray("9007199254740993") << QByteArray("9007199254740992.0") << false;
        QTest::newRow("int64 max and 2^63 as real")
            << QByteArray("9223372036854775807") << QByteArray("9223372036854775808.0") << false;
        QTest::newRow("big integer and the same")
            << QByteArray("123456789012345678901234567890")
            << QByteArray("123456789012345678901234567890") << true;
        QTest::newRow("big integer and another")
            << QByteArray("123456789012345678901234567890")
            << QByteArray("123456789012345678901234567891") << false;
        // The double nearest to 1e30 is exactly 1000000000000000019884624838656, so these two are
        // equal. The round 10^30 in the next row is a different number.
        QTest::newRow("big integer and the exact real")
            << QByteArray("1000000000000000019884624838656") << QByteArray("1e30") << true;
        QTest::newRow("big integer and a near real")
            << QByteArray("1000000000000000000000000000000") << QByteArray("1e30") << false;
        // Here NaN differs from itself, the opposite of what same() does.
        QTest::newRow("NaN") << QByteArray("NaN") << QByteArray("NaN") << false;
        QTest::newRow("true and 1") << QByteArray("true") << QByteArray("1") << false;
        QTest::newRow("array order") << QByteArray("[1,2]") << QByteArray("[2,1]") << false;
        QTest::newRow("array length") << QByteArray("[1,2]") << QByteArray("[1,2,3]") << false;
        QTest::newRow("text case")
            << QByteArray("\"Вельтран\"") << QByteArray("\"вельтран\"") << false;
        QTest::newRow("null and empty map") << QByteArray("null") << QByteArray("{}") << false;
        QTest::newRow("empty map and empty array") << QByteArray("{}") << QByteArray("[]") << false;
        // Both maps have two keys, so comparing sizes is not enough; b has to be looked up and
        // missed.
        QTest::newRow("a missing key")
            << QByteArray("{\"a\":1,\"b\":2}") << QByteArray("{\"a\":1,\"c\":2}") << false;
        // Thirty keys, k0 to k29 in one map and k29 to k0 in the other, so that no key can be
        // found by walking both in step.
        QByteArray wide_a = "{", wide_b = "{";
        for (int i = 0; i < 30; ++i) {
            wide_a += (i ? "," : "") + QByteArray("\"k") + QByteArray::number(i) +
                      "\":" + QByteArray::number(i);
            wide_b += (i ? "," : "") + QByteArray("\"k") + QByteArray::number(29 - i) +
                      "\":" + QByteArray::number(29 - i);
        }
        QTest::newRow("wide maps in reverse order") << wide_a + "}" << wide_b + "}" << true;
        // The pattern includes both quotes of the key, so k17 and k27 are left alone. The
        // replacement works on a copy, which keeps wide_b as it was.
        QTest::newRow("wide maps, one value differs")
            << wide_a + "}" << QByteArray(wide_b).replace("\"k7\":7", "\"k7\":8") + "}" << false;
    }

    void values_equal() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        // The value is taken without a check, so each row has to be JSON that parse() accepts.
        const Json x = *json_io::parse(a).value;
        const Json y = *json_io::parse(b).value;
        QCOMPARE(json_io::values_equal(x, y), equal);
        // Compared both ways round, since equality must not depend on which side holds the real or
        // the larger map.
        QCOMPARE(json_io::values_equal(y, x), equal);
    }

    void values_equal_at_any_depth() {
        // Far deeper than the reader was shown to accept, so the values are built directly. A
        // comparison that calls itself for each level would risk running out of stack.
        const Json a = nested_arrays(300000);
        const Json b = nested_arrays(300000);
        QVERIFY(json_io::values_equal(a, b));
        // One level less differs only at the innermost array, one holding an element and the other
        // empty, so the comparison has to go all the way down to notice.
        QVERIFY(!json_io::values_equal(a, nested_arrays(299999)));
    }
};

QTEST_GUILESS_MAIN(TestJsonIo)
#include "test_json_io.moc"
