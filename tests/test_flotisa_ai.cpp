// The computer's three levels: what they learn from the answers, how they
// follow a hit, and, over many seeded games, that no level fires at a cell
// twice or at one the answers already decide.
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <set>

#include "engine/board.h"
#include "engine/fleet_sampler.h"
#include "engine/grid.h"
#include "engine/shooter.h"
#include "engine/shot_map.h"
#include "engine/uniform_deal.h"

using namespace flotisa;

Q_DECLARE_METATYPE(flotisa::Level)
Q_DECLARE_METATYPE(flotisa::FleetSampler::Prior)

namespace {

int cell(const QString& name) {
    for (int c = 0; c < kCells; ++c)
        if (QString::fromStdString(cell_name(c)) == name) return c;
    qFatal("no cell %s", qPrintable(name));
    return -1;
}

std::set<int> cells(const QString& names) {
    std::set<int> out;
    for (const QString& n : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out.insert(cell(n));
    return out;
}

// "Д5+" a hit, "Е5!" sunk, "Г5" a miss.
void tell(Shooter& shooter, const QString& answers) {
    for (QString a : answers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Answer answer = Answer::Miss;
        if (a.endsWith(QLatin1Char('+'))) answer = Answer::Hit;
        if (a.endsWith(QLatin1Char('!'))) answer = Answer::Sunk;
        if (answer != Answer::Miss) a.chop(1);
        shooter.observe(cell(a), answer);
    }
}

bool cornered_by_hit(const Board& board, int c) {
    for (int dr : {-1, 1})
        for (int dc : {-1, 1}) {
            const int r = row_of(c) + dr;
            const int k = col_of(c) + dc;
            if (inside(r, k) && board.state(cell_at(r, k)) == CellState::Hit) return true;
        }
    return false;
}

// Whether some ship still afloat could lie over `c`, judged from the board's
// record of shots alone: no shot water and no sunk ship on it, no other hit
// or sunk ship beside it.
bool coverable(const Board& board, int c) {
    int left[kLongest + 1] = {};
    for (const Ship& s : board.ships())
        if (board.state(s.cell(0)) != CellState::Sunk) ++left[s.length];
    for (int length = 1; length <= kLongest; ++length) {
        if (left[length] == 0) continue;
        for (int across = 0; across <= 1; ++across) {
            for (int i = 0; i < length; ++i) {
                const Ship s{across ? row_of(c) : row_of(c) - i, across ? col_of(c) - i : col_of(c),
                             length, across == 1};
                if (!s.within_field()) continue;
                bool ok = true;
                for (int x : s.cells()) {
                    const CellState st = board.state(x);
                    ok = ok &&
                         (st == CellState::Water || st == CellState::Ship || st == CellState::Hit);
                }
                for (int x : ring_around(s.cells())) {
                    const CellState st = board.state(x);
                    ok = ok && st != CellState::Hit && st != CellState::Sunk;
                }
                if (ok) return true;
            }
        }
    }
    return false;
}

// The position of the heat map test: only the four afloat, one strip of
// open water that holds it (Б8–Д8) and two lone open cells that cannot.
void only_the_four_left(Shooter& shooter) {
    tell(shooter, "А1+ Б1+ В1! Д1+ Е1+ Ж1! И1+ И2! А3+ Б3! Д3+ Е3! К5+ К6! А5! В5! Е5! З5!");
    const std::set<int> keep = cells("Б8 В8 Г8 Д8 К10 Ж10");
    QString misses;
    for (int c = 0; c < kCells; ++c)
        if (shooter.map().open(c) && !keep.count(c))
            misses += QString::fromStdString(cell_name(c)) + QLatin1Char(' ');
    tell(shooter, misses);
}

// Answers that sink `sunk` and miss every open cell but `keep`.
void leave_open(Shooter& shooter, const QString& sunk, const QString& keep_names) {
    tell(shooter, sunk);
    const std::set<int> keep = cells(keep_names);
    QString misses;
    for (int c = 0; c < kCells; ++c)
        if (shooter.map().open(c) && !keep.count(c))
            misses += QString::fromStdString(cell_name(c)) + QLatin1Char(' ');
    tell(shooter, misses);
}

std::vector<Ship> sunk_ships(const ShotMap& map) {
    std::vector<Ship> out;
    std::set<int> seen;
    for (int c = 0; c < kCells; ++c) {
        if (map.at(c) != Mark::Sunk || seen.count(c)) continue;
        int length = 0;
        const bool across = col_of(c) + 1 < kSize && map.at(c + 1) == Mark::Sunk;
        for (int k = c; k < kCells && map.at(k) == Mark::Sunk; k += across ? 1 : kSize) {
            seen.insert(k);
            ++length;
            if (across && col_of(k) == kSize - 1) break;
        }
        out.push_back(Ship{row_of(c), col_of(c), length, across || length == 1});
    }
    return out;
}

// Every fleet of the ships afloat that agrees with the map, by brute force
// and the board's own placement rules, each fleet once.
void arrange(const ShotMap& map, Board& board, const std::vector<int>& lengths, std::size_t next,
             std::size_t from, std::vector<Ship>& afloat, std::vector<std::vector<Ship>>& out) {
    if (next == lengths.size()) {
        for (int c = 0; c < kCells; ++c) {
            if (map.at(c) != Mark::Hit) continue;
            if (std::none_of(afloat.begin(), afloat.end(),
                             [c](const Ship& s) { return s.covers(c); }))
                return;
        }
        for (const Ship& s : afloat) {
            const std::vector<int> body = s.cells();
            if (std::all_of(body.begin(), body.end(),
                            [&](int c) { return map.at(c) == Mark::Hit; }))
                return;  // it would have been answered as sunk
        }
        out.push_back(afloat);
        return;
    }
    const int length = lengths[next];
    const auto& places = FleetSampler::placements()[length];
    for (std::size_t i = from; i < places.size(); ++i) {
        const Ship& ship = places[i].ship;
        const std::vector<int> body = ship.cells();
        if (std::any_of(body.begin(), body.end(),
                        [&](int c) { return map.at(c) == Mark::Miss || map.at(c) == Mark::Sunk; }))
            continue;
        if (board.place(ship) != PlaceError::None) continue;
        afloat.push_back(ship);
        const bool same = next + 1 < lengths.size() && lengths[next + 1] == length;
        arrange(map, board, lengths, next + 1, same ? i + 1 : 0, afloat, out);
        afloat.pop_back();
        board.remove_at(ship.cell(0));
    }
}

std::vector<std::vector<Ship>> arrangements(const ShotMap& map) {
    Board board;
    for (const Ship& s : sunk_ships(map)) board.place(s);
    std::vector<int> lengths;
    for (int length = kLongest; length >= 1; --length)
        for (int i = 0; i < map.left(length); ++i) lengths.push_back(length);
    std::vector<Ship> afloat;
    std::vector<std::vector<Ship>> out;
    arrange(map, board, lengths, 0, 0, afloat, out);
    return out;
}

// The chance that a random fleet of the board comes out as `fleet`: the
// ships are dealt longest first, each where it still fits, so the chance is
// summed over the orders the ships of one length can come in.
double dealt_chance(std::vector<Ship> fleet) {
    std::sort(fleet.begin(), fleet.end(), [](const Ship& a, const Ship& b) {
        return a.length != b.length ? a.length > b.length : a.cell(0) < b.cell(0);
    });
    std::vector<std::size_t> order(fleet.size());
    std::iota(order.begin(), order.end(), 0);
    double total = 0;
    // Every order within each length, lengths kept longest first.
    std::function<void(std::size_t)> permute = [&](std::size_t from) {
        if (from == order.size()) {
            FleetSampler::Cells taken;
            double chance = 1;
            for (std::size_t i : order) {
                const Ship& ship = fleet[i];
                int places = 0;
                for (const FleetSampler::Placement& p : FleetSampler::placements()[ship.length])
                    if ((p.body & taken).none()) ++places;
                chance /= places;
                for (int c : ship.cells()) taken.set(c);
                for (int c : ring_around(ship.cells())) taken.set(c);
            }
            total += chance;
            return;
        }
        std::size_t to = from;
        while (to < order.size() && fleet[order[to]].length == fleet[order[from]].length) ++to;
        std::sort(order.begin() + from, order.begin() + to);
        do {
            permute(to);
        } while (std::next_permutation(order.begin() + from, order.begin() + to));
    };
    permute(0);
    return total;
}

struct Shot {
    int cell;
    Answer answer;
};

}  // namespace

class TestFlotisaAi : public QObject {
    Q_OBJECT

private slots:
    void answers_make_the_map_data() {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("sunk");
        QTest::addColumn<QString>("water");  // marked around the sunk ship
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("a two across")
            << "Д5+ Е5!"
            << "Д5 Е5"
            << "Г4 Д4 Е4 Ж4 Г5 Ж5 Г6 Д6 Е6 Ж6" << QList<int>{0, 4, 2, 2, 1};
        QTest::newRow("a one in the corner") << "А1!"
                                             << "А1"
                                             << "Б1 А2 Б2" << QList<int>{0, 3, 3, 2, 1};
        // The hits are put together from either end.
        QTest::newRow("a four sunk in its middle")
            << "В3+ В6+ В4+ В5!"
            << "В3 В4 В5 В6"
            << "Б2 В2 Г2 Б7 В7 Г7 Б4 Г4" << QList<int>{0, 4, 3, 2, 0};
    }
    void answers_make_the_map() {
        QFETCH(QString, answers);
        QFETCH(QString, sunk);
        QFETCH(QString, water);
        QFETCH(QList<int>, left);
        auto shooter = make_shooter(Level::Easy, 1);
        tell(*shooter, answers);
        const ShotMap& map = shooter->map();
        for (int c : cells(sunk)) QCOMPARE(map.at(c), Mark::Sunk);
        for (int c : cells(water)) QCOMPARE(map.at(c), Mark::Miss);
        for (int l = 1; l <= kLongest; ++l) QCOMPARE(map.left(l), left[l]);
        QVERIFY(map.wounded().empty());
    }

    void following_a_hit_data() {
        QTest::addColumn<Level>("level");
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("next");  // where the next shot may go
        for (Level level : {Level::Hard, Level::Super}) {
            const char* name = level == Level::Hard ? "hard: " : "super: ";
            auto row = [&](const char* what, const char* answers, const char* next) {
                QTest::newRow(qPrintable(QString::fromLatin1(name) + QString::fromLatin1(what)))
                    << level << QString::fromUtf8(answers) << QString::fromUtf8(next);
            };
            row("one hit in open water", "Д5+", "Г5 Е5 Д4 Д6");
            row("one hit in the corner, one side tried", "Б1 А1+", "А2");
            row("both sides across tried", "Г5 Е5 Д5+", "Д4 Д6");
            row("a line across", "Д5+ Е5+", "Г5 Ж5");
            row("a line with one end tried", "Г5 Д5+ Е5+", "Ж5");
            row("a line down from the top edge", "Д1+ Д2+", "Д3");
            row("a line of three", "Д5+ Е5+ Ж5+", "Г5 З5");
            row("a second ship after the first sank", "Б2+ Б3! Ж7+ Ж8+ Ж9", "Ж6");
        }
    }
    void following_a_hit() {
        QFETCH(Level, level);
        QFETCH(QString, answers);
        QFETCH(QString, next);
        const std::set<int> allowed = cells(next);
        // Several seeds: the choice among equals is random.
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            auto shooter = make_shooter(level, seed);
            tell(*shooter, answers);
            const int shot = shooter->next_shot();
            QVERIFY2(allowed.count(shot),
                     qPrintable(QString::fromStdString(shot < 0 ? "-" : cell_name(shot))));
        }
    }

    // Only the four is afloat and only one strip of open water can hold it;
    // two lone open cells cannot.
    void heat_map_finds_the_only_place_left() {
        auto shooter = make_shooter(Level::Super, 3);
        only_the_four_left(*shooter);
        const std::set<int> strip = cells("Б8 В8 Г8 Д8");
        QCOMPARE(shooter->map().ships_left(), 1);
        QCOMPARE(shooter->map().left(4), 1);
        for (int i = 0; i < 4; ++i) {
            const int shot = shooter->next_shot();
            QVERIFY2(strip.count(shot), qPrintable(QString::fromStdString(cell_name(shot))));
            shooter->observe(shot, i == 3 ? Answer::Sunk : Answer::Hit);
        }
        QCOMPARE(shooter->next_shot(), -1);  // nothing left to find
    }

    // Positions from real games, stopped at a given moment: every fleet the
    // sampler draws, laid beside the ships already sunk, must be a valid and
    // complete fleet that gives every shot so far the answer it got.
    void sampled_fleets_agree_data() {
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("stop");  // what ends the replay, see below
        QTest::addColumn<int>("shots");
        // stop 0: after `shots` shots; 1: at the first shot past `shots`
        // that leaves a ship hit but afloat; 2: when at most `shots` ships
        // are afloat, all of one cell.
        QTest::newRow("opening") << 11 << 0 << 4;
        QTest::newRow("mid game") << 12 << 0 << 30;
        QTest::newRow("a ship hit, hunting it") << 13 << 1 << 10;
        QTest::newRow("a ship hit late") << 14 << 1 << 38;
        QTest::newRow("late: two ones left") << 15 << 2 << 2;
        QTest::newRow("late: the last one left") << 16 << 2 << 1;
    }
    void sampled_fleets_agree() {
        QFETCH(int, seed);
        QFETCH(int, stop);
        QFETCH(int, shots);
        std::mt19937 rng(seed);
        Board board;
        board.place_randomly(rng);
        auto shooter = make_shooter(Level::Super, seed + 100);
        std::vector<Shot> history;
        auto stopped = [&] {
            const ShotMap& map = shooter->map();
            const int n = static_cast<int>(history.size());
            if (stop == 0) return n >= shots;
            if (stop == 1) return n > shots && !map.wounded().empty();
            return map.ships_left() <= shots && map.ships_left() == map.left(1);
        };
        while (!stopped()) {
            QVERIFY(!board.all_sunk());
            const int c = shooter->next_shot();
            const Answer a = board.fire(c)->answer;
            shooter->observe(c, a);
            history.push_back({c, a});
        }
        if (stop == 1) QVERIFY(!shooter->map().wounded().empty());

        const FleetSampler sampler(shooter->map());
        QVERIFY(sampler.possible());
        std::mt19937 draws(seed);
        std::vector<Ship> fleet;
        int laid = 0;
        for (int i = 0; i < 200; ++i) {
            long work = 0;
            if (!sampler.draw(draws, fleet, work)) continue;
            ++laid;
            Board again;
            for (const Ship& s : board.ships())
                if (board.state(s.cell(0)) == CellState::Sunk)
                    QCOMPARE(again.place(s), PlaceError::None);
            for (const Ship& s : fleet) QCOMPARE(again.place(s), PlaceError::None);
            QVERIFY(again.complete());
            for (const Shot& shot : history) {
                const std::optional<ShotResult> r = again.fire(shot.cell);
                QVERIFY2(r && r->answer == shot.answer,
                         qPrintable(QString::fromStdString(cell_name(shot.cell))));
            }
        }
        // Laying each ship among the places it still has keeps most draws
        // whole even late; a ship hit late dead-ends the most.
        QVERIFY2(laid >= 20, qPrintable(QString::number(laid)));
    }

    // The bit masks against the list of placements: for fields with random
    // cells taken, the places each length has, and the set bits one by one.
    void bit_masks_count_places() {
        std::mt19937 rng(3);
        for (int round = 0; round < 200; ++round) {
            FleetSampler::Cells taken;
            grid::Bits allowed = grid::field();
            const int density = round % 5;  // from none taken to most
            for (int c = 0; c < kCells; ++c) {
                if (static_cast<int>(rng() % 8) < density) {
                    taken.set(c);
                    allowed &= ~grid::one(grid::bit_of(c));
                }
            }
            for (int length = 1; length <= kLongest; ++length) {
                int expected = 0;
                for (const FleetSampler::Placement& p : FleetSampler::placements()[length])
                    if ((p.body & taken).none()) ++expected;
                int got = grid::count(grid::starts(allowed, length, true));
                if (length > 1) got += grid::count(grid::starts(allowed, length, false));
                QCOMPARE(got, expected);
            }
            std::vector<int> bits;
            for (int b = 0; b < 128; ++b)
                if (allowed & grid::one(b)) bits.push_back(b);
            QCOMPARE(grid::count(allowed), static_cast<int>(bits.size()));
            for (std::size_t r = 0; r < bits.size(); ++r)
                QCOMPARE(grid::select(allowed, static_cast<int>(r)), bits[r]);
        }
    }

    // Small positions whose fleets can be counted by hand: the weighted
    // draws must put a ship on each cell as often as the exact share of
    // fleets does, with every fleet weighed alike or as a random deal would.
    void weighted_draws_match_the_exact_count_data() {
        QTest::addColumn<FleetSampler::Prior>("prior");
        QTest::addColumn<QString>("sunk");
        QTest::addColumn<QString>("open");
        QTest::addColumn<int>("fleets");
        // Two ones afloat, four lone cells for them: 4 · 3 / 2 ways.
        const char* ones =
            "А1+ Б1+ В1+ Г1! Е1+ Ж1+ З1! А3+ Б3+ В3! Д3+ Е3! И3+ К3! А7+ Б7! А5! В5!";
        // A two and a one: the two at either end of a strip of four leaves
        // the one two places, in its middle only К10.
        const char* strip = "А1+ Б1+ В1+ Г1! Е1+ Ж1+ З1! А3+ Б3+ В3! Д3+ Е3! И3+ К3! А5! В5! Д5!";
        // A three and two twos, one of them hit at А8: a two there puts the
        // three in Ж10–И10 and the other two in Ж8–З8; a three there puts
        // one two in Ж8–З8 and the other at either end of Ж10–И10.
        const char* hit = "А1+ Б1+ В1+ Г1! Е1+ Ж1+ З1! Д3+ Е3! А5! В5! Д5! З5! А8+";
        for (auto prior : {FleetSampler::Prior::Uniform, FleetSampler::Prior::Dealt}) {
            const char* name = prior == FleetSampler::Prior::Uniform ? "alike: " : "dealt: ";
            auto row = [&](const char* what, const char* sunk, const char* open, int fleets) {
                QTest::newRow(qPrintable(QString::fromLatin1(name) + QString::fromLatin1(what)))
                    << prior << QString::fromUtf8(sunk) << QString::fromUtf8(open) << fleets;
            };
            row("two ones in four lone cells", ones, "Д8 Ж8 И8 К10", 6);
            row("a two and a one", strip, "А8 Б8 В8 Г8 К10", 5);
            row("a hit ship of two lengths", hit, "Б8 В8 Г8 Ж8 З8 Ж10 З10 И10", 3);
        }
    }
    void weighted_draws_match_the_exact_count() {
        QFETCH(FleetSampler::Prior, prior);
        QFETCH(QString, sunk);
        QFETCH(QString, open);
        QFETCH(int, fleets);
        auto shooter = make_shooter(Level::Easy, 1);
        leave_open(*shooter, sunk, open);
        const ShotMap& map = shooter->map();
        const std::vector<std::vector<Ship>> all = arrangements(map);
        QCOMPARE(static_cast<int>(all.size()), fleets);

        std::array<double, kCells> exact{};
        double total = 0;
        for (const std::vector<Ship>& afloat : all) {
            std::vector<Ship> fleet = sunk_ships(map);
            fleet.insert(fleet.end(), afloat.begin(), afloat.end());
            QCOMPARE(static_cast<int>(fleet.size()), kFleetShips);
            const double weight = prior == FleetSampler::Prior::Uniform ? 1.0 : dealt_chance(fleet);
            total += weight;
            for (const Ship& s : afloat)
                for (int c : s.cells())
                    if (map.open(c)) exact[c] += weight;
        }
        const FleetSampler sampler(map, prior);
        std::mt19937 rng(7);
        const std::array<double, kCells> heat = sampler.heat(rng, 200000, 100000000);
        for (int c = 0; c < kCells; ++c) {
            const QByteArray where = QByteArray::fromStdString(cell_name(c)) + ": " +
                                     QByteArray::number(heat[c]) + " drawn, " +
                                     QByteArray::number(exact[c] / total) + " exact";
            QVERIFY2(std::abs(heat[c] - exact[c] / total) < 0.01, where.constData());
        }

        // Every fleet drawn is one of them, and each of them is drawn.
        std::set<std::vector<int>> seen;
        auto key = [](std::vector<Ship> ships) {
            std::vector<int> k;
            for (const Ship& s : ships)
                for (int c : s.cells()) k.push_back(c);
            std::sort(k.begin(), k.end());
            return k;
        };
        std::set<std::vector<int>> known;
        for (const std::vector<Ship>& afloat : all) known.insert(key(afloat));
        std::vector<Ship> drawn;
        for (int i = 0; i < 2000; ++i) {
            long work = 0;
            QVERIFY(sampler.draw(rng, drawn, work));
            QVERIFY(known.count(key(drawn)));
            seen.insert(key(drawn));
        }
        QCOMPARE(seen.size(), known.size());
    }

    // The bench's uniform deal over small positions counted by brute force:
    // every fleet it deals is a legal one, and each comes out as often as
    // any other (a chi-square test over the fleets), where laying ships one
    // by one alone would favour some.
    void uniform_deal_matches_the_exact_count_data() {
        QTest::addColumn<QString>("sunk");
        QTest::addColumn<QString>("open");
        // A two and a one: laid one by one, the two in the middle of the
        // strip of four comes out one time in three, not one in five.
        QTest::newRow("a two and a one")
            << "А1+ Б1+ В1+ Г1! Е1+ Ж1+ З1! А3+ Б3+ В3! Д3+ Е3! И3+ К3! А5! В5! Д5!"
            << "А8 Б8 В8 Г8 К10";
        // Two twos and two ones in the last two rows: more ships than the
        // bound tries in every place.
        QTest::newRow("four ships in two rows")
            << "А1+ Б1+ В1+ Г1! Е1+ Ж1+ З1! А3+ Б3+ В3! Д3+ Е3! А5! В5!"
            << "А9 Б9 В9 Г9 Д9 Е9 Ж9 З9 И9 К9 А10 Б10 В10 Г10 Д10 Е10 Ж10 З10 И10 К10";
    }
    void uniform_deal_matches_the_exact_count() {
        QFETCH(QString, sunk);
        QFETCH(QString, open);
        auto shooter = make_shooter(Level::Easy, 1);
        leave_open(*shooter, sunk, open);
        const ShotMap& map = shooter->map();
        std::map<std::vector<int>, int> dealt;  // each fleet's cells, and how often it came
        auto key = [](const std::vector<Ship>& ships) {
            std::vector<int> k;
            for (const Ship& s : ships)
                for (int c : s.cells()) k.push_back(c);
            std::sort(k.begin(), k.end());
            return k;
        };
        for (const std::vector<Ship>& afloat : arrangements(map)) dealt[key(afloat)] = 0;
        QVERIFY(dealt.size() >= 5);

        grid::Bits allowed = 0;
        for (int c : cells(open)) allowed |= grid::one(grid::bit_of(c));
        std::vector<int> lengths;
        for (int length = kLongest; length >= 1; --length)
            for (int i = 0; i < map.left(length); ++i) lengths.push_back(length);
        const UniformDeal deal(allowed, lengths);
        QVERIFY(deal.possible());
        std::mt19937 rng(11);
        const int n = 40000;
        for (int i = 0; i < n; ++i) {
            const std::vector<Ship> fleet = deal.deal(rng);
            Board board;
            for (const Ship& s : sunk_ships(map)) QCOMPARE(board.place(s), PlaceError::None);
            for (const Ship& s : fleet) QCOMPARE(board.place(s), PlaceError::None);
            QVERIFY(board.complete());
            const auto found = dealt.find(key(fleet));
            QVERIFY(found != dealt.end());
            ++found->second;
        }
        const double expected = double(n) / dealt.size();
        double chi2 = 0;
        for (const auto& [fleet, count] : dealt)
            chi2 += (count - expected) * (count - expected) / expected;
        // Six standard deviations above the mean of the statistic.
        const double df = dealt.size() - 1.0;
        QVERIFY2(
            chi2 < df + 6 * std::sqrt(2 * df),
            qPrintable(QStringLiteral("chi-square %1 over %2 fleets").arg(chi2).arg(dealt.size())));
    }

    void sampler_in_a_decided_position() {
        auto shooter = make_shooter(Level::Super, 5);
        only_the_four_left(*shooter);
        const FleetSampler sampler(shooter->map());
        const Ship strip{7, 1, 4, true};
        std::mt19937 rng(5);
        std::vector<Ship> fleet;
        for (int i = 0; i < 20; ++i) {
            long work = 0;
            QVERIFY(sampler.draw(rng, fleet, work));
            QCOMPARE(fleet.size(), std::size_t{1});
            QVERIFY(fleet.front() == strip);
        }
        // A hit where the four cannot lie leaves no fleet at all.
        tell(*shooter, "К10+");
        const FleetSampler none(shooter->map());
        QVERIFY(!none.possible());
        long work = 0;
        QVERIFY(!none.draw(rng, fleet, work));
        QCOMPARE(none.heat(rng, 100, 100000), (std::array<double, kCells>{}));
    }

    void no_wasted_shots_data() {
        QTest::addColumn<Level>("level");
        QTest::addColumn<int>("games");
        QTest::newRow("easy") << Level::Easy << 400;
        QTest::newRow("hard") << Level::Hard << 400;
        QTest::newRow("super") << Level::Super << 300;
    }
    // Each shot is checked against what the answers so far decide, worked
    // out from the board's own record: cells shot or marked around a sunk
    // ship for every level; cells touching a hit at a corner as well for the
    // levels that keep the no-touch rule; and for the heat map, cells that
    // no ship still afloat could cover.
    void no_wasted_shots() {
        QFETCH(Level, level);
        QFETCH(int, games);
        for (int g = 0; g < games; ++g) {
            std::mt19937 rng(500 + g);
            Board board;
            board.place_randomly(rng);
            auto shooter = make_shooter(level, 9000 + g);
            int shots = 0;
            while (!board.all_sunk()) {
                const int shot = shooter->next_shot();
                const QByteArray where = QByteArray("game ") + QByteArray::number(g) + " shot " +
                                         QByteArray::number(shots);
                QVERIFY2(shot >= 0 && shot < kCells, where.constData());
                QVERIFY2(board.can_fire(shot), (where + " fired at a tried cell").constData());
                if (level != Level::Easy)
                    QVERIFY2(!cornered_by_hit(board, shot),
                             (where + " fired beside a hit's corner").constData());
                if (level == Level::Super)
                    QVERIFY2(coverable(board, shot),
                             (where + " fired where no ship fits").constData());
                const std::optional<ShotResult> result = board.fire(shot);
                shooter->observe(shot, result->answer);
                QVERIFY2(++shots <= kCells, where.constData());
            }
            QCOMPARE(shooter->map().ships_left(), 0);
        }
    }

    void same_seed_same_game() {
        for (Level level : {Level::Easy, Level::Hard, Level::Super}) {
            std::vector<int> first;
            for (int run = 0; run < 2; ++run) {
                std::mt19937 rng(77);
                Board board;
                board.place_randomly(rng);
                auto shooter = make_shooter(level, 78);
                std::vector<int> shots;
                while (!board.all_sunk()) {
                    const int shot = shooter->next_shot();
                    shooter->observe(shot, board.fire(shot)->answer);
                    shots.push_back(shot);
                }
                if (run == 0)
                    first = shots;
                else
                    QVERIFY(shots == first);
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestFlotisaAi)
#include "test_flotisa_ai.moc"
