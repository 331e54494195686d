// The game's window: the player's field and the computer's, the placement
// tools, the level, and what is going on in words.
#pragma once

#include <QWidget>
#include <cstdint>

#include "engine/game.h"
#include "ui/fleet_memory.h"

class FieldWidget;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QTimer;

class FlotisaWindow : public QWidget {
    Q_OBJECT

public:
    // `memory_path` empty: the player's fleets are remembered for this run
    // only.
    explicit FlotisaWindow(std::uint32_t seed, const QString& memory_path = QString(),
                           QWidget* parent = nullptr);

    const flotisa::Game& game() const { return game_; }
    // The pause before each of the computer's shots, so the player sees
    // them land one by one.
    void set_computer_delay(int ms) { computer_delay_ms_ = ms; }

private:
    void own_cell_clicked(int index);
    void enemy_cell_clicked(int index);
    void rotate();
    void random_placement();
    void start_game();
    void new_game();
    void computer_turn();
    void show_rules();
    void refresh();
    void say(const QString& text);
    QString shot_words(const flotisa::ShotResult& result) const;

    void game_over();

    flotisa::Game game_;
    FleetMemory memory_;
    bool horizontal_ = true;
    int computer_delay_ms_ = 450;

    FieldWidget* own_field_;
    FieldWidget* enemy_field_;
    QComboBox* level_;
    QPushButton* random_button_;
    QPushButton* start_button_;
    QPushButton* new_button_;
    QPushButton* rotate_button_;
    QPushButton* rules_button_;
    QLabel* status_;
    QLabel* placement_;
    QLabel* score_;
    QTimer* computer_timer_;
    QDialog* rules_ = nullptr;
};
