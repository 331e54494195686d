// The one way a key of a record is read, by the shell and by the modules
// alike: what counts as a number, a whole number, a flag and a text.
#include <tronvel/json_map.h>

#include <QtTest>
#include <optional>

using tronvel::Json;
namespace jm = tronvel::json_map;

// Lets a std::optional travel as a test data column through addColumn and QFETCH. The macro
// specialises a Qt template, so it stands at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<long long>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// `{"k": <value>}`, or `value` itself when it is not to be wrapped.
Json map_with(const char* value) {
    // The value is pasted in as JSON source, so a text must bring its own quotes: "1500" with
    // quotes gives {"k": "1500"}, without them the number {"k": 1500}.
    return Json::parse(std::string(R"({"k": )") + value + "}");
}

}  // namespace

// One table feeds number, integer and flag with the same value, so their differing answers stand
// side by side; the other tests cover what a table row does not say: non-finite doubles, absent
// keys and the address of what is found.
class TestJsonMap : public QObject {
    Q_OBJECT

private slots:
    void reads_by_kind_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<double>>("number");
        QTest::addColumn<std::optional<long long>>("integer");
        QTest::addColumn<std::optional<bool>>("flag");
        // Typed empties, because the stream operator checks the streamed type against the column's
        // and a bare std::nullopt would not match.
        const std::optional<double> no_number;
        const std::optional<long long> no_integer;
        QTest::newRow("integer") << QByteArray("1500") << std::optional(1500.0)
                                 << std::optional(1500LL) << std::optional(true);
        QTest::newRow("zero") << QByteArray("0") << std::optional(0.0) << std::optional(0LL)
                              << std::optional(false);
        QTest::newRow("whole real")
            << QByteArray("3.0") << std::optional(3.0) << std::optional(3LL) << std::optional(true);
        QTest::newRow("fraction") << QByteArray("2.5") << std::optional(2.5) << no_integer
                                  << std::optional(true);
        QTest::newRow("negative") << QByteArray("-7") << std::optional(-7.0) << std::optional(-7LL)
                                  << std::optional(true);
        // 2^53 + 1: a double cannot hold it, so it is no whole number.
        QTest::newRow("beyond 2^53")
            << QByteArray("9007199254740993") << std::optional(9007199254740992.0) << no_integer
            << std::optional(true);
        QTest::newRow("text number") << QByteArray(R"("1500")") << std::optional(1500.0)
                                     << std::optional(1500LL) << std::optional(true);
        // In the raw literal \n stays two characters and becomes a line break in the JSON parser,
        // so the row covers a blank before the number and a break after it.
        QTest::newRow("text with blanks")
            << QByteArray(R"(" 2.5\n")") << std::optional(2.5) << no_integer << std::optional(true);
        QTest::newRow("text exponent") << QByteArray(R"("1e3")") << std::optional(1000.0)
                                       << std::optional(1000LL) << std::optional(true);
        QTest::newRow("text whole real") << QByteArray(R"("3.0")") << std::optional(3.0)
                                         << std::optional(3LL) << std::optional(true);
        // Texts that hold no single number in the C notation.
        for (const char* text : {R"("2,5")", R"("1 500")", R"("12 км")", R"("+5")", R"("0x10")",
                                 R"("inf")", R"("nan")", R"("1e999")", R"("  ")"})
            QTest::newRow(text) << QByteArray(text) << no_number << no_integer
                                << std::optional(true);
        QTest::newRow("empty text")
            << QByteArray(R"("")") << no_number << no_integer << std::optional(false);
        QTest::newRow("true") << QByteArray("true") << no_number << no_integer
                              << std::optional(true);
        QTest::newRow("false") << QByteArray("false") << no_number << no_integer
                               << std::optional(false);
        // A null under the key still gives a flag, false; an absent key gives none at all, as the
        // test of missing keys checks.
        QTest::newRow("null") << QByteArray("null") << no_number << no_integer
                              << std::optional(false);
        QTest::newRow("list") << QByteArray("[1]") << no_number << no_integer
                              << std::optional(true);
        QTest::newRow("empty list")
            << QByteArray("[]") << no_number << no_integer << std::optional(false);
        QTest::newRow("empty map")
            << QByteArray("{}") << no_number << no_integer << std::optional(false);
    }

    void reads_by_kind() {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<double>, number);
        QFETCH(std::optional<long long>, integer);
        QFETCH(std::optional<bool>, flag);
        const Json map = map_with(value.constData());
        // These go through operator== of std::optional, so presence and value must both match, and
        // doubles are compared exactly rather than with QCOMPARE's usual tolerance.
        QCOMPARE(jm::number(map, "k"), number);
        QCOMPARE(jm::integer(map, "k"), integer);
        QCOMPARE(jm::flag(map, "k"), flag);
    }

    void non_finite_numbers_are_missing() {
        Json map = Json::object();
        // JSON text has no notation for infinity or NaN, so the value is put in directly.
        map["k"] = std::numeric_limits<double>::infinity();
        QVERIFY(!jm::number(map, "k"));
        QVERIFY(!jm::integer(map, "k"));
        map["k"] = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!jm::number(map, "k"));
    }

    void missing_keys_and_non_maps_read_nothing() {
        const Json map = map_with("5");
        // A map without the key, a list, a bare number and a null must answer alike. The flag is
        // empty here, not false.
        for (const Json& where : {map, Json::parse("[5]"), Json::parse("5"), Json()}) {
            QVERIFY(!jm::number(where, "other"));
            QVERIFY(!jm::integer(where, "other"));
            QVERIFY(!jm::flag(where, "other"));
            QVERIFY(!jm::text(where, "other"));
            QVERIFY(!jm::find(where, "other"));
        }
        QVERIFY(!jm::find(static_cast<const Json*>(nullptr), "k"));
        // Equal addresses show that find points into the map and makes no copy, so the result
        // lasts no longer than the map.
        QCOMPARE(jm::find(&map, "k"), &map.at("k"));
    }

    void texts_and_maps_only_of_their_kind() {
        const Json map = Json::parse(R"({"t": "Москва", "n": 5, "m": {"a": 1}, "l": [1]})");
        QCOMPARE(jm::text(map, "t"), std::optional(QStringLiteral("Москва")));
        // The 5 is not turned into the text "5", though number does read a text that holds a
        // number.
        QVERIFY(!jm::text(map, "n"));
        QVERIFY(!jm::string(map, "m"));
        QCOMPARE(jm::map(map, "m"), &map.at("m"));
        QVERIFY(!jm::map(map, "l"));
        QVERIFY(!jm::map(map, "t"));
    }
};

QTEST_GUILESS_MAIN(TestJsonMap)
#include "test_json_map.moc"
