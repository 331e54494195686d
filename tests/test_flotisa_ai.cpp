// The computer's three levels: what they learn from the answers, how they
// follow a hit, and, over many seeded games, that no level fires at a cell
// twice or at one the answers already decide.
#include <QtTest>
#include <algorithm>
#include <set>

#include "engine/board.h"
#include "engine/fleet_sampler.h"
#include "engine/shooter.h"
#include "engine/shot_map.h"

using namespace flotisa;

Q_DECLARE_METATYPE(flotisa::Level)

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
