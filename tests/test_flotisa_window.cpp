// The naval game's window driven as a player would, through the cells'
// accessible names; and the plug-in as the shell loads it.
#include <tronvel/module_sdk.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>
#include <set>

#include "engine/field.h"
#include "module_host/plugin_loader.h"
#include "ui/flotisa_window.h"

using flotisa::CellState;
using flotisa::Phase;

namespace {

// Turns a cell's number into the name its button carries on screen, so that tests can go from the
// engine's numbering to the widgets. Row and column count from zero: cell_at(5, 5) is "Е6", the
// sixth letter and the sixth row.
QString name_of(int c) {
    return QString::fromStdString(flotisa::cell_name(c));
}

// Looks through the whole widget tree below the window for an object name. The result is null if
// nothing bears it, and cell() uses it unchecked, so the name must be that of a field that exists.
QWidget* field(QWidget* window, const char* name) {
    return window->findChild<QWidget*>(QString::fromLatin1(name));
}

// The cell a screen reader would announce as `name` on that field.
QPushButton* cell(QWidget* window, const char* field_name, const QString& name) {
    // The loop runs on after a match so that a second cell of the same name is noticed. Either
    // failure ends the whole test program through qFatal, which is why callers use the result
    // without a null check.
    QPushButton* found = nullptr;
    for (QPushButton* b : field(window, field_name)->findChildren<QPushButton*>())
        if (b->accessibleName() == name) {
            if (found) qFatal("two cells named %s", qPrintable(name));
            found = b;
        }
    if (!found) qFatal("no cell %s", qPrintable(name));
    return found;
}

// The mark on a cell is simply the text of its button, to be compared with the constants below; an
// empty text means nothing is shown there.
QString shown(QWidget* window, const char* field_name, int c) {
    return cell(window, field_name, name_of(c))->text();
}

QPushButton* button(QWidget* window, const char* name) {
    return window->findChild<QPushButton*>(QString::fromLatin1(name));
}

// The Russian count of shots: 1, 21 "выстрел"; 2-4, 52 "выстрела"; 5-20,
// 111 "выстрелов".
QString shots_words(int n) {
    // The teens are tested first because their last digit misleads: 112 gives tens = 12 and units
    // = 2, and would otherwise take "выстрела".
    const int tens = n % 100, units = n % 10;
    const char* form = tens >= 11 && tens <= 14   ? "выстрелов"
                       : units == 1               ? "выстрел"
                       : units >= 2 && units <= 4 ? "выстрела"
                                                  : "выстрелов";
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(form);
}

QString status(QWidget* window) {
    return window->findChild<QLabel*>(QStringLiteral("status"))->text();
}

// Sends a press and a release to the widget's centre, the path a player's click takes, rather than
// calling the game directly.
void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

// The marks must equal the window's texts exactly. The ship mark also shows the enemy's surviving
// ships after a defeat, and the dot stands both for a shot into water and for the cells around a
// sunk ship.
const QString kShip = QStringLiteral("🟦");
const QString kHit = QStringLiteral("💥");
const QString kSunk = QStringLiteral("💀");
const QString kMiss = QStringLiteral("•");

// A history store that keeps nothing and counts the attempts to write. Q_INTERFACES lets
// qobject_cast find the HistoryStore side of it from a plain QObject pointer, which is all that
// the host's property carries.
class CountingStore : public QObject, public tronvel::HistoryStore {
    Q_OBJECT
    Q_INTERFACES(tronvel::HistoryStore)

public:
    void add_to_history(const tronvel::Record&) override { ++calls; }
    // The comma counts the call first and then reports success.
    bool add_to_favorites(const tronvel::Record&) override { return ++calls, true; }
    // Both getters return a reference to the one list that stays empty, so it has to be a member
    // and not a temporary. Reads are not counted.
    const tronvel::RecordList& get_all_history() const override { return none; }
    const tronvel::RecordList& get_favorites() const override { return none; }
    int calls = 0;
    tronvel::RecordList none;
};

}  // namespace

// Each test builds its own window or loads its own module, acts through the widgets, and then
// compares what is shown with the game's state.
class TestFlotisaWindow : public QObject {
    Q_OBJECT

private slots:
    void cells_are_named_on_both_fields() {
        FlotisaWindow window(1);
        window.show();
        // The positions compared below mean something only once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* own = field(&window, "own_field");
        QWidget* enemy = field(&window, "enemy_field");
        QVERIFY(own && enemy);
        // The cells of both fields bear the same names, so only the name of the field itself tells
        // a listener which one is meant.
        QVERIFY(own->accessibleName() != enemy->accessibleName());
        for (QWidget* f : {own, enemy}) {
            // A set drops repeats: a hundred buttons with one name used twice would leave 99 names
            // and fail the count.
            std::set<QString> names;
            for (QPushButton* b : f->findChildren<QPushButton*>())
                names.insert(b->accessibleName());
            QCOMPARE(names.size(), std::size_t(flotisa::kCells));
            QVERIFY(names.count(QStringLiteral("А1")) && names.count(QStringLiteral("К10")));
            // The letters skip Й, so the tenth column is К.
            QVERIFY(!names.count(QStringLiteral("Й1")));
        }
        // Letters run across, numbers down.
        const QPoint a1 = cell(&window, "own_field", QStringLiteral("А1"))->pos();
        QVERIFY(cell(&window, "own_field", QStringLiteral("Б1"))->pos().x() > a1.x());
        QCOMPARE(cell(&window, "own_field", QStringLiteral("Б1"))->pos().y(), a1.y());
        QVERIFY(cell(&window, "own_field", QStringLiteral("А2"))->pos().y() > a1.y());
    }

    void placing_by_hand() {
        FlotisaWindow window(2);
        window.show();
        QPushButton* start = button(&window, "start_game");
        QVERIFY(!start->isEnabled());

        // The clicked cell becomes the left end of the longest ship still to be placed: a four
        // from А1 covers А1 to Г1, and Д1 must stay empty.
        click(cell(&window, "own_field", QStringLiteral("А1")));
        for (const char* c : {"А1", "Б1", "В1", "Г1"})
            QCOMPARE(cell(&window, "own_field", QString::fromUtf8(c))->text(), kShip);
        QVERIFY(cell(&window, "own_field", QStringLiteral("Д1"))->text().isEmpty());

        // Д2 touches Г1 at a corner.
        click(cell(&window, "own_field", QStringLiteral("Д2")));
        // A refused click leaves the field as it was and gives the reason in the status line;
        // touching and running off the field have different texts.
        QVERIFY(cell(&window, "own_field", QStringLiteral("Д2"))->text().isEmpty());
        QVERIFY2(status(&window).contains(QStringLiteral("касаться")), qPrintable(status(&window)));

        click(button(&window, "rotate"));
        click(cell(&window, "own_field", QStringLiteral("К9")));  // a three down from К9 runs off
        QVERIFY(cell(&window, "own_field", QStringLiteral("К9"))->text().isEmpty());
        QVERIFY2(status(&window).contains(QStringLiteral("не помещается")),
                 qPrintable(status(&window)));
        click(cell(&window, "own_field", QStringLiteral("А3")));
        for (const char* c : {"А3", "А4", "А5"})
            QCOMPARE(cell(&window, "own_field", QString::fromUtf8(c))->text(), kShip);
        // The four and the three only: neither of the refused clicks has added a ship.
        QCOMPARE(window.game().own().ships().size(), std::size_t(2));

        // A click on a ship takes it back.
        click(cell(&window, "own_field", QStringLiteral("В1")));
        // В1 is the third cell of the four, yet the whole ship goes. The next length returns to 4
        // although a three is already laid, since the longest missing ship comes first.
        QVERIFY(cell(&window, "own_field", QStringLiteral("А1"))->text().isEmpty());
        QCOMPARE(window.game().own().next_length(), 4);

        // The random deal must give a complete fleet even when one was begun by hand, and only a
        // complete fleet opens the start button.
        click(button(&window, "random_placement"));
        QVERIFY(window.game().own().complete());
        QVERIFY(start->isEnabled());
    }

    // Both fields keep their place on screen while the texts around them
    // change: the ships left to place, the rotate button, the status line.
    // The list of ships left breaks only between its items.
    void fields_stay_put_while_texts_change() {
        FlotisaWindow window(8);
        window.set_computer_delay(0);
        window.resize(900, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Coordinates are taken relative to the window, since pos() counts from the parent and
        // would miss a shift of the parent itself.
        auto where = [&](const char* name) {
            QWidget* f = field(&window, name);
            return QRect(f->mapTo(&window, QPoint(0, 0)), f->size());
        };
        const QRect own = where("own_field");
        const QRect enemy = where("enemy_field");
        auto* placement = window.findChild<QLabel*>(QStringLiteral("placement"));
        auto check = [&](const char* after) {
            // A changed text only schedules a new layout; the events have to run before the
            // positions are read, or a shift would go unseen.
            QApplication::processEvents();
            QCOMPARE(where("own_field"), own);
            QVERIFY2(where("enemy_field") == enemy, after);
            const QString text = placement->text();
            // The prefix is ten characters long, hence mid(10). An ordinary space inside an item
            // would allow a line break there, so none may occur. Other texts in this label are not
            // examined.
            if (text.startsWith(QStringLiteral("Осталось: ")))
                for (const QString& item : text.mid(10).split(QStringLiteral(", ")))
                    QVERIFY2(!item.contains(QLatin1Char(' ')), qPrintable(text));
        };
        // A fleet laid by hand down the left, one ship a click, turned
        // before the second: the list of ships left runs from all ten to none.
        const char* starts[] = {"А1", "А3", "В3", "Д3", "Ж1", "Ж4", "И1", "И4", "И6", "И8"};
        // The starts suit the lengths 4, 3, 3, 2, 2, 2, 1, 1, 1, 1 in that order, with the first
        // ship across and the rest down. Changing the order or the turn would make ships touch or
        // be refused.
        for (int i = 0; i < 10; ++i) {
            if (i == 1) click(button(&window, "rotate"));
            click(cell(&window, "own_field", QString::fromUtf8(starts[i])));
            check(starts[i]);
        }
        // On failure the status line tells why the last ship was refused.
        QVERIFY2(window.game().own().complete(), qPrintable(status(&window)));
        click(button(&window, "start_game"));
        check("start");
        for (const char* shot : {"А1", "Д5", "К10"}) {
            // The wait keeps the event loop running, without which the computer could not answer.
            // The break covers a game that has already ended.
            QTRY_VERIFY(window.game().phase() != Phase::ComputerTurn);
            if (window.game().phase() != Phase::PlayerTurn) break;
            click(cell(&window, "enemy_field", QString::fromUtf8(shot)));
            check(shot);
        }
    }

    void shots_sinking_and_winning() {
        FlotisaWindow window(3);
        window.set_computer_delay(0);
        window.show();
        auto* level = window.findChild<QComboBox*>(QStringLiteral("level"));
        // The level is chosen before the start, because the box is locked while a game is on.
        level->setCurrentText(QStringLiteral("🔴 Супер-сложный"));
        click(button(&window, "random_placement"));
        click(button(&window, "start_game"));
        QCOMPARE(window.game().level(), flotisa::Level::Super);
        QVERIFY(!level->isEnabled());
        QVERIFY(!button(&window, "start_game")->isEnabled());

        // A reference, so it follows the game as shots land. The test looks at the enemy's hidden
        // fleet here in order to choose sure misses and sure hits.
        const flotisa::Board& enemy = window.game().enemy();
        int water = 0;
        while (enemy.state(water) != CellState::Water) ++water;
        click(cell(&window, "enemy_field", name_of(water)));
        QCOMPARE(shown(&window, "enemy_field", water), kMiss);
        // The computer answers by itself, then it is the player's turn again.
        QTRY_VERIFY(window.game().phase() != Phase::ComputerTurn);
        // A hit keeps the turn, so the computer may in principle sink everything in one run,
        // leaving nothing for the rest of the test to play.
        if (window.game().phase() == Phase::Lost)
            QSKIP("the computer won before the player's turn");
        QVERIFY(window.game().computer_shots() >= 1);

        const std::vector<flotisa::Ship> ships = enemy.ships();
        for (std::size_t s = 0; s < ships.size(); ++s) {
            const flotisa::Ship& ship = ships[s];
            for (int i = 0; i < ship.length; ++i) {
                // Each hit leaves the turn with the player, so the whole fleet can be sunk without
                // the computer firing again.
                QTRY_COMPARE(window.game().phase(), Phase::PlayerTurn);
                click(cell(&window, "enemy_field", name_of(ship.cell(i))));
                // The last hit sinks the ship and shows another mark, so a four is checked here
                // for its first three cells and a single-cell ship not at all.
                if (i + 1 < ship.length)
                    QCOMPARE(shown(&window, "enemy_field", ship.cell(i)), kHit);
            }
            // Sinking changes the earlier hits too, and the water around the ship is marked
            // without being fired at.
            for (int c : ship.cells()) QCOMPARE(shown(&window, "enemy_field", c), kSunk);
            for (int c : flotisa::ring_around(ship.cells()))
                QCOMPARE(shown(&window, "enemy_field", c), kMiss);
        }
        QCOMPARE(window.game().phase(), Phase::Won);
        // The expected text is built from the game's own count, which checks both the number and
        // the form of the word after it.
        QCOMPARE(status(&window), QStringLiteral("🏆 Победа! Весь флот противника потоплен за %1.")
                                      .arg(shots_words(window.game().player_shots())));
        // Nothing more to shoot at.
        const int shots = window.game().player_shots();
        // Only cells the board would still accept are clicked, so it is the end of the game that
        // has to stop these shots.
        for (int c = 0; c < flotisa::kCells; ++c)
            if (enemy.can_fire(c)) click(cell(&window, "enemy_field", name_of(c)));
        QCOMPARE(window.game().player_shots(), shots);
    }

    void losing_shows_both_fleets() {
        FlotisaWindow window(4);
        window.set_computer_delay(0);
        window.show();
        click(button(&window, "random_placement"));
        click(button(&window, "start_game"));
        const flotisa::Board& enemy = window.game().enemy();
        const std::vector<flotisa::Ship> own_ships = window.game().own().ships();
        // The index only moves forward, since a cell once fired at is no longer water. The player
        // misses on purpose and so cannot win first.
        int water = 0;
        while (window.game().phase() != Phase::Lost) {
            QTRY_VERIFY(window.game().phase() == Phase::PlayerTurn ||
                        window.game().phase() == Phase::Lost);
            // The wait may have ended with the computer's last hit, after which there is no turn
            // to take.
            if (window.game().phase() == Phase::Lost) break;
            while (enemy.state(water) != CellState::Water) ++water;
            click(cell(&window, "enemy_field", name_of(water)));
        }
        QCOMPARE(status(&window),
                 QStringLiteral("💀 Поражение: компьютер потопил весь ваш флот за %1.")
                     .arg(shots_words(window.game().computer_shots())));
        // The computer's marks around each of the player's sunk ships.
        for (const flotisa::Ship& ship : own_ships) {
            for (int c : ship.cells()) QCOMPARE(shown(&window, "own_field", c), kSunk);
            for (int c : flotisa::ring_around(ship.cells()))
                QCOMPARE(shown(&window, "own_field", c), kMiss);
        }
        // The computer's fleet is shown where it stood.
        for (const flotisa::Ship& ship : enemy.ships())
            for (int c : ship.cells()) QCOMPARE(shown(&window, "enemy_field", c), kShip);
    }

    void new_game_at_any_time() {
        FlotisaWindow window(5);
        window.set_computer_delay(0);
        window.show();
        click(button(&window, "random_placement"));
        click(button(&window, "start_game"));
        // Hit or miss does not matter here; the shot only puts the game under way, so that there
        // are marks to clear.
        click(cell(&window, "enemy_field", QStringLiteral("Д5")));
        QTRY_VERIFY(window.game().phase() != Phase::ComputerTurn);
        click(button(&window, "new_game"));
        QCOMPARE(window.game().phase(), Phase::Placement);
        QVERIFY(window.findChild<QComboBox*>(QStringLiteral("level"))->isEnabled());
        // The player's fleet is gone as well, so the start is closed again until a new one is
        // laid.
        QVERIFY(!button(&window, "start_game")->isEnabled());
        for (int c = 0; c < flotisa::kCells; ++c) {
            QVERIFY(shown(&window, "own_field", c).isEmpty());
            QVERIFY(shown(&window, "enemy_field", c).isEmpty());
        }
    }

    void rules_are_built_in() {
        FlotisaWindow window(6);
        window.show();
        click(button(&window, "rules"));
        // The dialog is looked up after the click has returned, so the rules must open without
        // blocking the caller.
        auto* dialog = window.findChild<QDialog*>(QStringLiteral("rules_dialog"));
        QVERIFY(dialog && dialog->isVisible());
        // Plain text leaves out the markup, which could otherwise split the phrases looked for.
        const QString text = dialog->findChild<QTextBrowser*>()->toPlainText();
        for (const char* part : {"4 корабля (1 клетка)", "🔴 Супер-сложный", "Свой корабль",
                                 "Потопленный корабль", "не касаются"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    }

    void plugin_as_the_shell_loads_it() {
        QObject host;
        // The host and the store are declared before the module and are therefore destroyed after
        // it, so the module never outlives what it was given.
        CountingStore store;
        host.setProperty("history_manager", QVariant::fromValue<QObject*>(&store));
        const QString path =
            QStringLiteral(TRONVEL_BINARY_DIR "/modules/flotisa/") + tronvel::module_file_name();
        const tronvel::PluginLoadResult loaded = tronvel::load_module_plugin(path, &host);
        QVERIFY2(loaded.instance, qPrintable(loaded.error));
        // The test owns the loaded instance from here on and deletes it when the slot ends.
        std::unique_ptr<QObject> module(loaded.instance);
        QCOMPARE(module->property("display_name").toString(), QStringLiteral("🎯 Флотиса"));
        QCOMPARE(module->property("menu_category").toString(), QStringLiteral("games"));
        QVERIFY(!module->property("description").toString().isEmpty());
        // Loading alone makes no window; the first run does.
        QVERIFY(!module->property("window").value<QWidget*>());

        // The module is known only as a QObject, so run is called by name; the result is false if
        // no such method can be invoked.
        QVERIFY(QMetaObject::invokeMethod(module.get(), "run"));
        auto* window = module->property("window").value<QWidget*>();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("🎯 Флотиса"));
        click(button(window, "random_placement"));
        click(button(window, "start_game"));
        click(cell(window, "enemy_field", QStringLiteral("Е6")));
        QVERIFY(!shown(window, "enemy_field", flotisa::cell_at(5, 5)).isEmpty());
        // A second run shows the same game.
        QVERIFY(QMetaObject::invokeMethod(module.get(), "run"));
        // The same window and the mark still on Е6 show that the second run neither rebuilt the
        // window nor restarted the game.
        QCOMPARE(module->property("window").value<QWidget*>(), window);
        QVERIFY(!shown(window, "enemy_field", flotisa::cell_at(5, 5)).isEmpty());
        // Opening the module and playing in it must write nothing to the shell's history or
        // favourites.
        QCOMPARE(store.calls, 0);
    }
};

// Makes the application object that widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT classes are declared in this source and not in a header.
QTEST_MAIN(TestFlotisaWindow)
#include "test_flotisa_window.moc"
