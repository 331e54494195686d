// The naval game's memory of the player: the fleets of finished games kept
// in a file of their own, and how the hardest level weighs its guesses by
// them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

#include "engine/board.h"
#include "engine/fleet_sampler.h"
#include "engine/game.h"
#include "engine/grid.h"
#include "engine/habits.h"
#include "engine/shooter.h"
#include "engine/uniform_deal.h"
#include "support/tmpfs_mount.h"
#include "ui/field_widget.h"
#include "ui/fleet_memory.h"
#include "ui/flotisa_window.h"

using namespace flotisa;

namespace {

std::vector<Ship> random_fleet(std::uint32_t seed) {
    std::mt19937 rng(seed);
    Board board;
    board.place_randomly(rng);
    return board.ships();
}

// The whole fleet laid around the field's border.
std::vector<Ship> border_fleet() {
    return {{0, 0, 4, true}, {0, 5, 3, true}, {2, 9, 3, false}, {9, 0, 2, true}, {9, 3, 2, true},
            {9, 6, 2, true}, {3, 0, 1, true}, {5, 0, 1, true},  {7, 0, 1, true}, {6, 9, 1, true}};
}

bool on_border(int c) {
    return row_of(c) == 0 || row_of(c) == kSize - 1 || col_of(c) == 0 || col_of(c) == kSize - 1;
}

std::vector<int> shots_of(std::uint32_t seed, const std::vector<Ship>& fleet,
                          const Habits* habits) {
    Board board;
    for (const Ship& s : fleet) board.place(s);
    auto shooter = make_shooter(Level::Super, seed, Provenance::ByHand, habits);
    std::vector<int> shots;
    while (!board.all_sunk()) {
        const int c = shooter->next_shot();
        shooter->observe(c, board.fire(c)->answer);
        shots.push_back(c);
    }
    return shots;
}

// The cells the computer fires at until it has sunk the player's fleet,
// the player missing every shot.
std::vector<int> computer_wins(Game& game) {
    std::vector<int> shots;
    int water = 0;
    while (game.phase() != Phase::Lost) {
        if (game.phase() == Phase::ComputerTurn) {
            shots.push_back(game.computer_fire()->cell);
            continue;
        }
        while (game.enemy().state(water) != CellState::Water) ++water;
        game.player_fire(water);
    }
    return shots;
}

// Clicks a fleet onto the window's own field, ship by ship, longest first.
void lay_by_hand(FlotisaWindow& window, const std::vector<Ship>& fleet) {
    auto* own = window.findChild<FieldWidget*>(QStringLiteral("own_field"));
    auto* rotate = window.findChild<QPushButton*>(QStringLiteral("rotate"));
    for (const Ship& s : fleet) {
        const bool across = rotate->text().contains(QStringLiteral("Горизонтально"));
        if (across != s.horizontal) rotate->click();
        QTest::mouseClick(own->cell(cell_at(s.row, s.col)), Qt::LeftButton);
    }
}

// The share of the cells' weight that lies on the border.
double border_share(const std::array<double, kCells>& heat) {
    double border = 0, all = 0;
    for (int c = 0; c < kCells; ++c) {
        all += heat[c];
        if (on_border(c)) border += heat[c];
    }
    return border / all;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class TestFlotisaMemory : public QObject {
    Q_OBJECT

private slots:
    void habits_take_only_legal_fleets() {
        Habits habits;
        QVERIFY(habits.add(border_fleet()));
        std::vector<Ship> touching = border_fleet();
        touching.back() = Ship{1, 8, 1, true};  // beside the three at К3
        QVERIFY(!habits.add(touching));
        std::vector<Ship> short_fleet = border_fleet();
        short_fleet.pop_back();
        QVERIFY(!habits.add(short_fleet));
        QCOMPARE(habits.games(), 1);
        for (int i = 0; i < Habits::kKept + 5; ++i) QVERIFY(habits.add(random_fleet(i)));
        QCOMPARE(habits.games(), Habits::kKept);
        QVERIFY(habits.fleets().front() == random_fleet(5));  // the oldest forgotten
    }

    // One game changes nothing: the same seed plays the same shots. Twenty
    // games of a fleet round the border draw the guesses there.
    void habits_sway_the_hardest_level() {
        Habits one;
        one.add(border_fleet());
        const std::vector<Ship> target = random_fleet(3);
        QVERIFY(shots_of(9, target, &one) == shots_of(9, target, nullptr));

        Habits twenty;
        for (int i = 0; i < 20; ++i) twenty.add(border_fleet());
        FleetSampler::Tilt tilt{};
        const std::array<double, kCells> cells = twenty.tilt();
        for (int c = 0; c < kCells; ++c) tilt[grid::bit_of(c)] = cells[c];
        std::mt19937 rng(4);
        const ShotMap empty;
        const double plain = border_share(
            FleetSampler(empty, FleetSampler::Prior::Uniform).heat(rng, 20000, 1L << 30));
        const double swayed = border_share(
            FleetSampler(empty, FleetSampler::Prior::Uniform, &tilt).heat(rng, 20000, 1L << 30));
        QVERIFY2(swayed > plain + 0.15,
                 qPrintable(QStringLiteral("%1 -> %2").arg(plain).arg(swayed)));
        // What it has seen most is where it fires first.
        QVERIFY(on_border(shots_of(9, target, &twenty).front()));
    }

    // The tilt weighs a fleet laid by hand against what the level expects of
    // one before it knows the player: every legal fleet alike, which puts
    // ships on the border more often than the game's deal does. Measured on
    // fleets of the uniform deal and of the board's own.
    void habits_baseline_is_every_fleet_alike() {
        const UniformDeal uniform;
        std::array<double, kCells> alike{};
        std::array<double, kCells> dealt{};
        std::mt19937 rng(12);
        const int n = 6000;
        for (int i = 0; i < n; ++i) {
            for (const Ship& ship : uniform.deal(rng))
                for (int c : ship.cells()) alike[c] += 1.0 / n;
            Board board;
            board.place_randomly(rng);
            for (const Ship& ship : board.ships())
                for (int c : ship.cells()) dealt[c] += 1.0 / n;
        }
        const double expected = border_share(Habits::expected());
        QVERIFY2(std::abs(expected - border_share(alike)) < 0.006,
                 qPrintable(QStringLiteral("%1 against %2 for every fleet alike")
                                .arg(expected)
                                .arg(border_share(alike))));
        QVERIFY2(border_share(alike) > border_share(dealt) + 0.03,
                 qPrintable(QStringLiteral("%1 against %2 dealt")
                                .arg(border_share(alike))
                                .arg(border_share(dealt))));
        for (int c = 0; c < kCells; ++c)
            QVERIFY2(std::abs(Habits::expected()[c] - alike[c]) < 0.025, cell_name(c).c_str());
    }

    // The hardest level is told how the player's fleet came about. A fleet
    // the game dealt is weighed by the dealing alone, the memory left out;
    // one laid by hand (here the same fleet, one ship taken away and put
    // back) by every fleet alike and the memory. Only the latter is
    // remembered when the game ends.
    void how_the_fleet_came_about_reaches_the_hardest_level() {
        Habits border;
        for (int i = 0; i < 20; ++i) border.add(border_fleet());
        struct Played {
            std::vector<int> shots;
            int remembered;
        };
        auto play = [&](bool by_hand, bool with_memory) {
            Game game(21);
            if (with_memory) game.set_habits(border);
            game.place_own_randomly();
            if (by_hand) {
                const Ship moved = game.own().ships().front();
                game.remove_own(moved.cell(0));
                game.place_own(moved);
            }
            game.set_level(Level::Super);
            game.start();
            Played out;
            out.shots = computer_wins(game);
            out.remembered = game.habits().games();
            return out;
        };
        const Played dealt = play(false, false);
        const Played dealt_remembering = play(false, true);
        const Played by_hand = play(true, false);
        const Played by_hand_remembering = play(true, true);
        QVERIFY(dealt_remembering.shots == dealt.shots);
        QVERIFY(by_hand.shots != dealt.shots);
        QVERIFY(by_hand_remembering.shots != by_hand.shots);
        QVERIFY(on_border(by_hand_remembering.shots.front()));
        QCOMPARE(dealt.remembered, 0);
        QCOMPARE(dealt_remembering.remembered, 20);
        QCOMPARE(by_hand.remembered, 1);
        QCOMPARE(by_hand_remembering.remembered, 21);
    }

    // A file as the game wrote it before it told dealt fleets from fleets
    // laid by hand: its fleets are read as they are.
    void file_of_earlier_versions_loads() {
        QTemporaryDir root;
        const QString path = FleetMemory::path_in(root.path());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        write(path,
              "{\"fleets\":[[[0,0,4,true],[0,5,3,true],[2,9,3,false],[9,0,2,true],[9,3,2,true],"
              "[9,6,2,true],[3,0,1,true],[5,0,1,true],[7,0,1,true],[6,9,1,true]]]}");
        FleetMemory memory(path);
        const Habits habits = memory.load();
        QCOMPARE(habits.games(), 1);
        QVERIFY(habits.fleets().front() == border_fleet());
        QVERIFY(memory.set_aside_path().isEmpty());
    }

    void file_round_trip() {
        QTemporaryDir root;
        const QString path = FleetMemory::path_in(root.path());
        QCOMPARE(FleetMemory(path).load().games(), 0);  // no file yet
        Habits habits;
        for (std::uint32_t i = 0; i < 3; ++i) habits.add(random_fleet(i));
        QVERIFY(FleetMemory(path).save(habits));  // the data folder made as well
        QCOMPARE(FleetMemory(path).load().fleets(), habits.fleets());
        QVERIFY(QDir(root.path() + QStringLiteral("/data"))
                    .entryList({QStringLiteral("*.broken-*")})
                    .isEmpty());
    }

    // Through a link, the file it points at is read and replaced.
    void link_is_followed() {
#if defined(Q_OS_WIN)
        // A symbolic link needs a privilege there (and Wine makes none).
        QSKIP("symbolic links cannot be made here (QFile::link makes a shortcut)");
#endif
        QTemporaryDir root;
        const QString path = FleetMemory::path_in(root.path());
        Habits habits;
        for (std::uint32_t i = 0; i < 3; ++i) habits.add(random_fleet(i));
        QVERIFY(FleetMemory(path).save(habits));
        QTemporaryDir elsewhere;
        const QString real = elsewhere.filePath(QStringLiteral("fleets.json"));
        QVERIFY(QFile::rename(path, real));
        QVERIFY(QFile::link(real, path));
        habits.add(random_fleet(7));
        FleetMemory linked(path);
        QCOMPARE(linked.load().games(), 3);
        QVERIFY(linked.save(habits));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(FleetMemory(real).load().games(), 4);
    }

    void broken_files_set_aside_data() {
        QTest::addColumn<QByteArray>("bytes");  // empty: a folder at the path
        QTest::newRow("not JSON") << QByteArray("{\"fleets\": [[");
        QTest::newRow("no fleets") << QByteArray("{\"games\": 3}");
        QTest::newRow("ships that touch") << QByteArray(
            "{\"fleets\": [[[0,0,4,true],[1,0,3,true],[0,6,3,true],[3,0,2,true],"
            "[3,3,2,true],[3,6,2,true],[5,0,1,true],[5,2,1,true],[5,4,1,true],"
            "[5,6,1,true]]]}");
        QTest::newRow("a ship off the field") << QByteArray("{\"fleets\": [[[0,8,4,true]]]}");
        QTest::newRow("too large") << QByteArray(FleetMemory::kMaxBytes + 1, ' ');
        QTest::newRow("a folder") << QByteArray();
    }
    void broken_files_set_aside() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir root;
        const QString path = FleetMemory::path_in(root.path());
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (bytes.isEmpty())
            QVERIFY(QDir().mkpath(path));
        else
            write(path, bytes);
        FleetMemory memory(path);
        QCOMPARE(memory.load().games(), 0);
        QVERIFY(memory.set_aside_path().startsWith(path + QStringLiteral(".broken-")));
        QVERIFY(QFileInfo::exists(memory.set_aside_path()));
        Habits habits;
        habits.add(random_fleet(1));
        QVERIFY(memory.save(habits));
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(FleetMemory(path).load().games(), 1);
    }

    // What the file helper guards: no regular file at the path is neither
    // renamed nor replaced (a link to the user's folder once became
    // "<folder>.broken-…"), a read-only file is kept, and a full disk keeps
    // the games the file had.
    void odd_targets_are_left_alone_data() {
        QTest::addColumn<QString>("kind");
#if defined(Q_OS_UNIX)
        QTest::newRow("link to a folder") << "folder link";
        QTest::newRow("pipe") << "fifo";
#endif
        QTest::newRow("read-only file") << "read-only";
#if defined(Q_OS_LINUX)
        QTest::newRow("full disk") << "full";
#endif
    }
    void odd_targets_are_left_alone() {
        QFETCH(QString, kind);
        QTemporaryDir root;
        const QString path = FleetMemory::path_in(root.path());
        const QString data = QFileInfo(path).absolutePath();
        QVERIFY(QDir().mkpath(data));
        const QString folder = root.filePath(QStringLiteral("Documents"));
        Habits three;
        for (std::uint32_t i = 0; i < 3; ++i) three.add(random_fleet(i));
        std::unique_ptr<test_support::TmpfsMount> disk;
        if (kind == "folder link") {
            QVERIFY(QDir().mkpath(folder));
            write(folder + QStringLiteral("/letter.txt"), "dear");
            QVERIFY(QFile::link(folder, path));
        }
#if defined(Q_OS_UNIX)
        if (kind == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        if (kind == "read-only") {
            QVERIFY(FleetMemory(path).save(three));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
        }
        if (kind == "full") {
            disk = std::make_unique<test_support::TmpfsMount>(data, 64);
            if (!disk->ok()) QSKIP("cannot mount a tmpfs here (needs root)");
            QVERIFY(FleetMemory(path).save(three));
            QFile filler(data + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (filler.write(QByteArray(4096, 'x')) == 4096) {
            }
        }
        const auto listing = [&] {
            return QDir(data).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                        QDir::NoDotAndDotDot) +
                   QDir(root.path())
                       .entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
        };
        const QStringList before = listing();

        FleetMemory memory(path);
        const bool kept = kind == "read-only" || kind == "full";
        QCOMPARE(memory.load().games(), kept ? 3 : 0);  // and never hangs
        Habits four = three;
        four.add(random_fleet(9));
        QVERIFY(!memory.save(four));
        QCOMPARE(listing(), before);
        QVERIFY(memory.set_aside_path().isEmpty());
        if (kept) QCOMPARE(FleetMemory(path).load().fleets(), three.fleets());
        if (kind == "folder link") {
            QVERIFY(QFileInfo(path).isSymLink());
            QVERIFY(QFileInfo::exists(folder + QStringLiteral("/letter.txt")));
        }
        if (kind == "read-only")  // for the temporary folder's clean-up
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A game played to the end in the window with a fleet laid by hand goes
    // into the file; the next window starts from it.
    void window_remembers_finished_games() {
        QTemporaryDir root;
        const QString path = FleetMemory::path_in(root.path());
        {
            FlotisaWindow window(4, path);
            window.set_computer_delay(0);
            window.show();
            auto* enemy = window.findChild<FieldWidget*>(QStringLiteral("enemy_field"));
            auto lose = [&] {
                window.findChild<QPushButton*>(QStringLiteral("start_game"))->click();
                int water = 0;
                while (window.game().phase() != Phase::Lost) {
                    QTRY_VERIFY(window.game().phase() != Phase::ComputerTurn);
                    if (window.game().phase() == Phase::Lost) break;
                    while (window.game().enemy().state(water) != CellState::Water) ++water;
                    QTest::mouseClick(enemy->cell(water), Qt::LeftButton);
                }
            };
            lay_by_hand(window, border_fleet());
            QVERIFY(window.game().own().ships() == border_fleet());
            lose();
            QCOMPARE(FleetMemory(path).load().games(), 1);
            // A fleet kept as 🎲 dealt it says nothing of the player.
            window.findChild<QPushButton*>(QStringLiteral("new_game"))->click();
            window.findChild<QPushButton*>(QStringLiteral("random_placement"))->click();
            lose();
            QCOMPARE(FleetMemory(path).load().games(), 1);
            // A game given up half way is not remembered.
            window.findChild<QPushButton*>(QStringLiteral("new_game"))->click();
            window.findChild<QPushButton*>(QStringLiteral("random_placement"))->click();
            window.findChild<QPushButton*>(QStringLiteral("start_game"))->click();
            window.findChild<QPushButton*>(QStringLiteral("new_game"))->click();
        }
        const Habits kept = FleetMemory(path).load();
        QCOMPARE(kept.games(), 1);
        QVERIFY(kept.fleets().front() == border_fleet());
        FlotisaWindow again(5, path);
        QCOMPARE(again.game().habits().games(), 1);
    }
};

QTEST_MAIN(TestFlotisaMemory)
#include "test_flotisa_memory.moc"
