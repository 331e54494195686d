// Opens the game's window in a given state and saves it to a PNG, for
// looking at it as a player would:
//   snap_flotisa OUT.png placing|progress|won|lost|rules [seed]
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "ui/field_widget.h"
#include "ui/flotisa_window.h"

namespace {

QPushButton* cell(FlotisaWindow& window, const char* field, int index) {
    return window.findChild<FieldWidget*>(QString::fromLatin1(field))->cell(index);
}

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Fires at the enemy's cells in field order, letting the computer answer,
// until `enough` says stop or the game ends.
template <typename Stop>
void play(FlotisaWindow& window, Stop enough) {
    for (int c = 0; c < flotisa::kCells && !enough(); ++c) {
        while (window.game().phase() == flotisa::Phase::ComputerTurn)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const flotisa::Phase phase = window.game().phase();
        if (phase == flotisa::Phase::Won || phase == flotisa::Phase::Lost) return;
        if (window.game().enemy().can_fire(c)) click(cell(window, "enemy_field", c));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QByteArray state = argv[2];
    const std::uint32_t seed = argc > 3 ? static_cast<std::uint32_t>(std::atoi(argv[3])) : 7;

    FlotisaWindow window(seed);
    window.set_computer_delay(0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    auto* level = window.findChild<QComboBox*>(QStringLiteral("level"));

    if (state == "placing") {
        // Half a fleet laid by hand.
        click(cell(window, "own_field", flotisa::cell_at(1, 1)));
        click(cell(window, "own_field", flotisa::cell_at(3, 6)));
        click(window.findChild<QPushButton*>(QStringLiteral("rotate")));
        click(cell(window, "own_field", flotisa::cell_at(5, 1)));
    } else if (state != "rules") {
        level->setCurrentIndex(2);
        click(window.findChild<QPushButton*>(QStringLiteral("random_placement")));
        click(window.findChild<QPushButton*>(QStringLiteral("start_game")));
        if (state == "progress") {
            play(window, [&] { return window.game().player_shots() >= 24; });
        } else if (state == "won") {
            // Straight at the ships: the player wins.
            for (const flotisa::Ship& ship : window.game().enemy().ships())
                for (int c : ship.cells()) click(cell(window, "enemy_field", c));
        } else {
            // Only ever at water: the computer wins.
            int water = 0;
            while (window.game().phase() != flotisa::Phase::Lost) {
                if (window.game().phase() == flotisa::Phase::ComputerTurn) {
                    QApplication::processEvents(QEventLoop::AllEvents, 5);
                    continue;
                }
                while (window.game().enemy().state(water) != flotisa::CellState::Water) ++water;
                click(cell(window, "enemy_field", water));
            }
        }
        while (window.game().phase() == flotisa::Phase::ComputerTurn)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    } else {
        click(window.findChild<QPushButton*>(QStringLiteral("rules")));
    }
    QApplication::processEvents();
    QWidget* shot = &window;
    if (state == "rules") shot = window.findChild<QDialog*>(QStringLiteral("rules_dialog"));
    QTest::qWait(100);
    return shot->grab().save(out) ? 0 : 1;
}
