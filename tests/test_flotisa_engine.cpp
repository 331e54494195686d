// The naval game's rules: placing a fleet, shots, sinking, the marks around
// a sunk ship and the end of a game.
#include <QtTest>
#include <algorithm>
#include <set>

#include "engine/board.h"
#include "engine/game.h"

using namespace flotisa;

// QFETCH and addColumn pass table values through QVariant, so these engine enums must be
// registered as metatypes before the tables below can use them as column types.
Q_DECLARE_METATYPE(flotisa::PlaceError)
Q_DECLARE_METATYPE(flotisa::Provenance)

namespace {

// Looks a name up by asking cell_name for each index in turn, so the tests follow the engine's own
// numbering instead of repeating it. The cell_names test checks that the names are all different,
// which makes the answer unique.
int cell(const QString& name) {
    for (int c = 0; c < kCells; ++c)
        if (QString::fromStdString(cell_name(c)) == name) return c;
    // QVERIFY and QCOMPARE return without a value, so they can't be used in a helper that returns
    // one. A misspelt cell in a table ends the whole run here instead of passing on a bad index.
    qFatal("no cell %s", qPrintable(name));
    return -1;
}

// Turns a space-separated list into cell indices. An empty string gives an empty list, which is
// how the shot tables say "nothing sunk" or "no marks".
std::vector<int> cells(const QString& names) {
    std::vector<int> out;
    for (const QString& n : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(cell(n));
    // Sorted so that a table may name cells in reading order whatever their indices; the other
    // side of a comparison must be in ascending order too.
    std::sort(out.begin(), out.end());
    return out;
}

// "Б2>3" is a ship of three from Б2 to the right, "Б2v3" one downwards.
Ship ship(const QString& text) {
    // Only '>' is looked for, so everything else counts as downwards. The text must hold one of
    // the two signs, since the length is read from the part after it: "Б2>3" splits into "Б2" and
    // "3".
    const bool across = text.contains(QLatin1Char('>'));
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[>v]")));
    const int start = cell(parts[0]);
    return Ship{row_of(start), col_of(start), parts[1].toInt(), across};
}

// A complete fleet that keeps clear of the field's edges in places.
const char* const kFleetText[] = {"А1>4", "А3>3", "Е1>3", "А5>2", "Д3v2",
                                  "Ж5>2", "А8",   "В10",  "К10",  "Е8"};

// Lays the ten ships of kFleetText one by one and gives back a complete board that has not been
// shot at. The shot tables depend on these exact positions, so moving a ship here changes their
// expected answers and marks.
Board full_board() {
    Board board;
    for (const char* t : kFleetText) {
        const QString text = QString::fromUtf8(t);
        // Entries without a direction, such as "А8", are one-cell ships. They can't go through
        // ship(), which needs a length after the sign.
        const Ship s = text.contains(QLatin1Char('>')) || text.contains(QLatin1Char('v'))
                           ? ship(text)
                           : Ship{row_of(cell(text)), col_of(cell(text)), 1, true};
        // Each placement is checked, so an edit that makes two ships touch or uses one length too
        // often stops the run and names the entry.
        if (board.place(s) != PlaceError::None) qFatal("fixture fleet does not fit: %s", t);
    }
    return board;
}

// Two ships touch when any of their cells are neighbours, corners included.
bool touching(const Ship& a, const Ship& b) {
    for (int x : a.cells())
        for (int y : b.cells())
            if (std::abs(row_of(x) - row_of(y)) <= 1 && std::abs(col_of(x) - col_of(y)) <= 1)
                return true;
    return false;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the table for
// the slot of the same name, which then runs once per row. The class has no fields, so tests pass
// nothing to each other.
class TestFlotisaEngine : public QObject {
    Q_OBJECT

private slots:
    void cell_names() {
        QCOMPARE(QString::fromStdString(cell_name(cell_at(0, 0))), QStringLiteral("А1"));
        QCOMPARE(QString::fromStdString(cell_name(cell_at(9, 9))), QStringLiteral("К10"));
        // cell_at takes the row first and the column second, both from zero, while the name puts
        // the column letter first: row 4, column 8 is И5. The two corner cells above could not
        // show a swap.
        QCOMPARE(QString::fromStdString(cell_name(cell_at(4, 8))), QStringLiteral("И5"));
        std::set<std::string> names;
        for (int c = 0; c < kCells; ++c) names.insert(cell_name(c));
        // The set drops duplicates, so a full count proves that no two cells share a name.
        QCOMPARE(names.size(), std::size_t(kCells));
        // The column letters go from И straight to К.
        QVERIFY(std::none_of(names.begin(), names.end(), [](const std::string& n) {
            return n.find("Й") != std::string::npos;
        }));
    }

    void placement_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<PlaceError>("expected");
        QTest::newRow("free water") << QStringList{} << "Д5>4" << PlaceError::None;
        QTest::newRow("along the last column") << QStringList{} << "К7v4" << PlaceError::None;
        // З is the eighth of ten columns, so a ship of four would need an eleventh.
        QTest::newRow("off the right edge") << QStringList{} << "З1>4" << PlaceError::OutOfField;
        QTest::newRow("off the bottom") << QStringList{} << "А9v3" << PlaceError::OutOfField;
        // Five cells from А1 would fit in the row; the length itself is refused, and with the same
        // answer as a ship that leaves the field.
        QTest::newRow("no ship of five") << QStringList{} << "А1>5" << PlaceError::OutOfField;
        QTest::newRow("on another ship") << QStringList{"Б2>3"} << "В1v3" << PlaceError::Touches;
        QTest::newRow("side by side") << QStringList{"Б2>3"} << "Б3>2" << PlaceError::Touches;
        QTest::newRow("end to end") << QStringList{"Б2>3"} << "Д2>2" << PlaceError::Touches;
        // Б2>3 ends at Г2, and Д3 meets it only at the corner.
        QTest::newRow("corner to corner") << QStringList{"Б2>3"} << "Д3v2" << PlaceError::Touches;
        QTest::newRow("one cell of water between")
            << QStringList{"Б2>3"} << "Е2v2" << PlaceError::None;
        // Row 2 stays free between the two ships, so the refusal can only come from the count of
        // fours, not from touching.
        QTest::newRow("the fleet's only four")
            << QStringList{"А1>4"} << "А3>4" << PlaceError::NoneLeft;
        QTest::newRow("a third three")
            << QStringList{"А1>3", "А3>3"} << "А5>3" << PlaceError::NoneLeft;
    }
    void placement() {
        QFETCH(QStringList, before);
        QFETCH(QString, candidate);
        QFETCH(PlaceError, expected);
        Board board;
        for (const QString& b : before) QCOMPARE(board.place(ship(b)), PlaceError::None);
        QCOMPARE(board.place(ship(candidate)), expected);
        // A refused ship must leave the board as it was, so the count grows only when the
        // candidate is accepted.
        QCOMPARE(board.ships().size(), before.size() + (expected == PlaceError::None ? 1 : 0));
    }

    void fleet_by_hand() {
        Board board;
        // The longest ship still to be laid is offered first: four on an empty board, and zero
        // once the fleet is complete.
        QCOMPARE(board.next_length(), 4);
        QVERIFY(!board.complete());
        QVERIFY(!board.fire(0));  // no shooting at a fleet still being placed
        board = full_board();
        QVERIFY(board.complete());
        QCOMPARE(board.next_length(), 0);

        // Taking a ship away frees its length and its cells.
        const std::optional<Ship> removed = board.remove_at(cell("Б3"));
        // Б3 is the middle of А3>3, so any cell of a ship serves to take the whole ship away.
        QVERIFY(removed);
        QCOMPARE(*removed, ship("А3>3"));
        QVERIFY(!board.complete());
        QCOMPARE(board.next_length(), 3);
        QCOMPARE(board.state(cell("Б3")), CellState::Water);
        QVERIFY(!board.remove_at(cell("Б3")));
        QCOMPARE(board.place(ship("А3>3")), PlaceError::None);
        QVERIFY(board.complete());
    }

    // The game knows whether the player's fleet is exactly as 🎲 dealt it:
    // any ship placed or taken away since makes it laid by hand, even one
    // put back where it stood; what changes nothing keeps it dealt.
    void fleet_provenance_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<Provenance>("expected");
        QTest::newRow("nothing placed yet") << "" << Provenance::ByHand;
        QTest::newRow("laid by hand") << "hand" << Provenance::ByHand;
        QTest::newRow("dealt") << "deal" << Provenance::Dealt;
        QTest::newRow("by hand, then dealt") << "hand deal" << Provenance::Dealt;
        QTest::newRow("dealt twice") << "deal deal" << Provenance::Dealt;
        QTest::newRow("dealt, a ship taken away") << "deal remove" << Provenance::ByHand;
        QTest::newRow("dealt, a ship moved") << "deal remove elsewhere" << Provenance::ByHand;
        QTest::newRow("dealt, a ship put back where it stood")
            << "deal remove back" << Provenance::ByHand;
        QTest::newRow("dealt, changed, dealt again") << "deal remove deal" << Provenance::Dealt;
        QTest::newRow("dealt, a click on water") << "deal water" << Provenance::Dealt;
        QTest::newRow("dealt, a ship refused") << "deal refused" << Provenance::Dealt;
        QTest::newRow("dealt and started") << "deal start" << Provenance::Dealt;
        QTest::newRow("dealt, then a new game") << "deal new" << Provenance::ByHand;
        QTest::newRow("dealt, started, new game") << "deal start new" << Provenance::ByHand;
    }
    // Plays the words of a row in order on one game and looks at the provenance only at the end. A
    // step "back" or "elsewhere" needs a "remove" before it, because it reuses the ship kept in
    // removed.
    void fleet_provenance() {
        QFETCH(QString, steps);
        QFETCH(Provenance, expected);
        Game game(31);
        Ship removed;
        for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("hand")) {
                const Board laid = full_board();
                for (const Ship& s : laid.ships()) QCOMPARE(game.place_own(s), PlaceError::None);
            } else if (step == QLatin1String("deal")) {
                // Dealing must also work over a fleet that is already laid, as "hand deal" and
                // "deal deal" require.
                QVERIFY(game.place_own_randomly());
            } else if (step == QLatin1String("remove")) {
                removed = game.own().ships().front();
                QVERIFY(game.remove_own(removed.cell(0)));
            } else if (step == QLatin1String("back")) {
                QCOMPARE(game.place_own(removed), PlaceError::None);
            } else if (step == QLatin1String("elsewhere")) {
                bool placed = false;
                for (int c = 0; c < kCells && !placed; ++c) {
                    const Ship moved{row_of(c), col_of(c), removed.length, removed.horizontal};
                    // Skips the ship's old place, so that this step really moves it, and asks
                    // check first, which tests a position without laying the ship.
                    if (moved == removed || game.own().check(moved) != PlaceError::None) continue;
                    placed = game.place_own(moved) == PlaceError::None;
                }
                QVERIFY(placed);
            } else if (step == QLatin1String("water")) {
                int water = 0;
                while (game.own().ship_at(water)) ++water;
                // A click on water must report failure and leave the dealt mark alone.
                QVERIFY(!game.remove_own(water));
            } else if (step == QLatin1String("refused")) {
                // A ship again where it already stands.
                QVERIFY(game.place_own(game.own().ships().back()) != PlaceError::None);
            } else if (step == QLatin1String("start")) {
                QVERIFY(game.start());
            } else if (step == QLatin1String("new")) {
                game.new_game();
            } else {
                // An unknown word fails the row, so a misspelt step can't pass unnoticed as one
                // that does nothing.
                QFAIL(qPrintable(step));
            }
        }
        QCOMPARE(game.provenance(), expected);
    }

    // Checks dealt fleets by counting and measuring them anew instead of relying on complete()
    // alone: the number of ships of each length, the total of cells, the field's edges and the
    // distance between each pair.
    void random_fleets_are_complete_and_apart() {
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            std::mt19937 rng(seed);
            Board board;
            board.place_randomly(rng);
            QVERIFY(board.complete());
            int lengths[kLongest + 1] = {};
            int ship_cells = 0;
            for (const Ship& s : board.ships()) {
                QVERIFY(s.within_field());
                ++lengths[s.length];
                ship_cells += s.length;
            }
            // kFleet is indexed by ship length, so index 0 is skipped.
            for (int l = 1; l <= kLongest; ++l) QCOMPARE(lengths[l], kFleet[l]);
            QCOMPARE(ship_cells, kFleetCells);
            const auto& ships = board.ships();
            // Starting j after i looks at each pair once and never compares a ship with itself.
            // The seed is printed on failure so that the same fleet can be laid again.
            for (std::size_t i = 0; i < ships.size(); ++i)
                for (std::size_t j = i + 1; j < ships.size(); ++j)
                    QVERIFY2(!touching(ships[i], ships[j]), qPrintable(QString::number(seed)));
        }
        // The same seed lays the same fleet: games replay.
        std::mt19937 a(42), b(42);
        Board x, y;
        x.place_randomly(a);
        y.place_randomly(b);
        QVERIFY(x.ships() == y.ships());
    }

    void shots_data() {
        // These shots must all be legal on full_board, since the test requires each of them to be
        // accepted.
        QTest::addColumn<QStringList>("earlier");  // shot first, in order
        QTest::addColumn<QString>("shot");
        // Kept as an int because Answer, unlike the two enums at the top, is not declared as a
        // metatype here.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("sunk");
        QTest::addColumn<QString>("marks");
        QTest::newRow("water") << QStringList{} << "Д7" << int(Answer::Miss) << ""
                               << "";
        QTest::newRow("first cell of a two") << QStringList{} << "А5" << int(Answer::Hit) << ""
                                             << "";
        // К10 is a one-cell ship, so a single shot sinks it. The corner leaves it three neighbours
        // inside the field instead of eight, and the earlier miss at Е9 lies outside that ring.
        QTest::newRow("two sunk in a corner of the field")
            << QStringList{"Е9"} << "К10" << int(Answer::Sunk) << "К10"
            << "И9 И10 К9";
        // А5 and Б5 lie against the left edge, so the ring has seven cells: three above, three
        // below and В5 at the end.
        QTest::newRow("two sunk at the edge")
            << QStringList{"А5"} << "Б5" << int(Answer::Sunk) << "А5 Б5"
            << "А4 А6 Б4 Б6 В4 В5 В6";
        // Е8's ring is all open water: eight marks.
        QTest::newRow("one-cell ship in open water")
            << QStringList{} << "Е8" << int(Answer::Sunk) << "Е8"
            << "Д7 Д8 Д9 Е7 Е9 Ж7 Ж8 Ж9";
        // A miss already in the ring is not marked again.
        QTest::newRow("ring with a miss in it")
            << QStringList{"Ж9"} << "Е8" << int(Answer::Sunk) << "Е8"
            << "Д7 Д8 Д9 Е7 Е9 Ж7 Ж8";
        QTest::newRow("vertical two") << QStringList{"Д4"} << "Д3" << int(Answer::Sunk) << "Д3 Д4"
                                      << "Г2 Д2 Е2 Г3 Е3 Г4 Е4 Г5 Д5 Е5";
    }
    void shots() {
        QFETCH(QStringList, earlier);
        QFETCH(QString, shot);
        QFETCH(int, answer);
        QFETCH(QString, sunk);
        QFETCH(QString, marks);
        Board board = full_board();
        for (const QString& e : earlier) QVERIFY(board.fire(cell(e)));
        const std::optional<ShotResult> result = board.fire(cell(shot));
        QVERIFY(result);
        QCOMPARE(result->cell, cell(shot));
        QCOMPARE(int(result->answer), answer);
        // The ship's cells are compared as they come, so the engine has to report them in
        // ascending order; the marks are sorted first and may come in any order.
        QVERIFY(result->ship == cells(sunk));
        std::vector<int> got = result->marks;
        std::sort(got.begin(), got.end());
        QVERIFY2(got == cells(marks), qPrintable(shot));
        // Marks are not just reported but written to the board: they read as misses and can't be
        // shot at any more.
        for (int c : cells(marks)) {
            QCOMPARE(board.state(c), CellState::Miss);
            QVERIFY(!board.can_fire(c));
        }
        for (int c : cells(sunk)) QCOMPARE(board.state(c), CellState::Sunk);
        // The same cell twice, or a marked one, is no shot.
        QVERIFY(!board.fire(cell(shot)));
    }

    void shots_lock_the_fleet() {
        Board board = full_board();
        QVERIFY(board.fire(cell("Д7")));
        // Д8 is next to the ship at Е8 and the fleet is already complete, yet the answer is
        // Locked: once a shot has been fired, that comes before the other reasons.
        QCOMPARE(board.place(ship("Д8>1")), PlaceError::Locked);
        QVERIFY(!board.remove_at(cell("А1")));
        // One index below the field and one past its end; both are refused with an empty result.
        QVERIFY(!board.fire(-1));
        QVERIFY(!board.fire(kCells));
    }

    void sinking_the_whole_fleet() {
        Board board = full_board();
        int sunk = 0;
        // Walks over a copy of the list, so the loop doesn't depend on what fire does to the
        // board's own ships.
        for (const Ship& s : std::vector<Ship>(board.ships())) {
            QVERIFY(!board.all_sunk());
            for (int i = 0; i < s.length; ++i) {
                // Each shot must be accepted although sunk ships leave marks behind. That holds
                // because ships never touch, so a ring never covers a cell of another ship.
                const std::optional<ShotResult> r = board.fire(s.cell(i));
                QVERIFY(r);
                // Only the last cell of a ship answers Sunk; a one-cell ship does so at the first
                // shot.
                QCOMPARE(r->answer, i + 1 == s.length ? Answer::Sunk : Answer::Hit);
            }
            QCOMPARE(board.ships_afloat(), kFleetShips - ++sunk);
        }
        QVERIFY(board.all_sunk());
    }

    // Turns alternate on a miss, a hit shoots again, and the game ends with
    // the last ship of either side.
    void game_turns_and_end() {
        Game game(5);
        QVERIFY(!game.start());  // no fleet yet
        QCOMPARE(game.place_own(ship("А1>4")), PlaceError::None);
        QVERIFY(!game.start());  // fleet incomplete
        // The four laid by hand is still on the board, and dealing a whole fleet has to succeed
        // all the same.
        QVERIFY(game.place_own_randomly());
        QVERIFY(game.set_level(Level::Easy));
        QVERIFY(game.start());
        QCOMPARE(game.phase(), Phase::PlayerTurn);
        QVERIFY(!game.set_level(Level::Super));
        QCOMPARE(game.level(), Level::Easy);
        QCOMPARE(game.place_own(ship("А1>1")), PlaceError::Locked);
        QVERIFY(!game.place_own_randomly());
        QVERIFY(!game.computer_fire());  // not its turn

        const Ship target = game.enemy().ships().front();
        const std::optional<ShotResult> hit = game.player_fire(target.cell(0));
        // The answer may be Hit or Sunk, because the length of the first enemy ship depends on the
        // deal.
        QVERIFY(hit && hit->answer != Answer::Miss);
        QCOMPARE(game.phase(), Phase::PlayerTurn);
        QVERIFY(!game.player_fire(target.cell(0)));
        // The refused second shot at the same cell is not counted.
        QCOMPARE(game.player_shots(), 1);

        int water = 0;
        while (game.enemy().state(water) != CellState::Water) ++water;
        QCOMPARE(game.player_fire(water)->answer, Answer::Miss);
        QCOMPARE(game.phase(), Phase::ComputerTurn);
        QVERIFY(!game.player_fire(water + 1));
        while (game.phase() == Phase::ComputerTurn) {
            const std::optional<ShotResult> r = game.computer_fire();
            QVERIFY(r);
            // If it is still the computer's turn after its shot, that shot can't have been a miss.
            if (game.phase() == Phase::ComputerTurn) QVERIFY(r->answer != Answer::Miss);
        }

        // The player sinks everything left: won, and nothing moves after.
        for (const Ship& s : game.enemy().ships()) {
            for (int c : s.cells()) {
                // Cells hit earlier no longer read as Ship, and firing at them again would be
                // refused, so they are passed over.
                if (game.enemy().state(c) != CellState::Ship) continue;
                while (game.phase() == Phase::ComputerTurn) game.computer_fire();
                QVERIFY(game.player_fire(c));
            }
        }
        QCOMPARE(game.phase(), Phase::Won);
        QVERIFY(game.enemy().all_sunk());
        QVERIFY(!game.computer_fire());

        game.new_game();
        QCOMPARE(game.phase(), Phase::Placement);
        QVERIFY(game.own().ships().empty());
        QVERIFY(game.enemy().ships().empty());
        QCOMPARE(game.player_shots(), 0);
    }

    void game_lost_when_the_computer_sinks_all() {
        Game game(11);
        game.place_own_randomly();
        game.set_level(Level::Super);
        QVERIFY(game.start());
        int water = 0;
        while (game.phase() != Phase::Lost) {
            if (game.phase() == Phase::ComputerTurn) {
                QVERIFY(game.computer_fire());
                // Goes back to the loop condition after each shot, because that shot may have
                // ended the game or handed the turn over.
                continue;
            }
            // The player only ever misses.
            while (game.enemy().state(water) != CellState::Water) ++water;
            // The miss turns this cell from Water to Miss and passes the turn, so the next search
            // moves on from the same index and never has to start over.
            QCOMPARE(game.player_fire(water)->answer, Answer::Miss);
        }
        QVERIFY(game.own().all_sunk());
        // Each ship cell needs a shot of its own, so the computer can't win with fewer shots than
        // the fleet has cells; its misses come on top.
        QVERIFY(game.computer_shots() >= kFleetCells);
        QVERIFY(!game.player_fire(water + 1));
    }
};

// Runs the tests without creating an application object, which they don't need: nothing here uses
// an event loop or a window.
QTEST_APPLESS_MAIN(TestFlotisaEngine)
#include "test_flotisa_engine.moc"
