/*
 * Runs the game's window: a click goes to a handler, which checks the phase, passes the move to
 * game_, puts the outcome into words with say() and repaints through refresh(). The rules and the
 * state of play live in game_; the window itself holds little more than the direction of the next
 * ship and the pause before the computer's shots. The computer plays from a timer, one shot per
 * timeout, and computer_turn starts the timer again while the turn stays with it. Past fleets are
 * loaded once in the constructor and saved when a game with a fleet laid by hand ends.
 */
#include "ui/flotisa_window.h"

#include <tronvel/kit/number_text.h>
#include <tronvel/known_names.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/field_widget.h"

using flotisa::Answer;
using flotisa::CellState;
using flotisa::Phase;

namespace {

// Shown as HTML by show_rules. The fleet and the levels are written out here by hand, so a change
// to either in the engine has to be repeated in this text.
const char* const kRules = R"(
<h3>🎯 Флотиса</h3>
<p>Классическая игра с умным ИИ и тремя уровнями сложности.</p>
<h4>🚢 КОРАБЛИ:</h4>
<ul>
<li>1 корабль (4 клетки) ■■■■</li>
<li>2 корабля (3 клетки) ■■■</li>
<li>3 корабля (2 клетки) ■■</li>
<li>4 корабля (1 клетка) ■</li>
</ul>
<h4>📋 ПРАВИЛА:</h4>
<ul>
<li>Корабли прямые и не касаются друг друга — ни сторонами, ни углами.</li>
<li>Расставьте флот щелчком по своему полю (правый щелчок или кнопка поворачивает корабль,
щелчок по кораблю убирает его) или нажмите «🎲 Случайная расстановка», затем
«▶ Начать игру».</li>
<li>Стреляйте по полю противника. Попали — стреляете ещё, промахнулись — ход компьютера.</li>
<li>Клетки вокруг потопленного корабля отмечаются промахами на обоих полях.</li>
<li>Побеждает тот, кто первым потопит весь флот противника.</li>
</ul>
<h4>🤖 УРОВНИ СЛОЖНОСТИ:</h4>
<table border="1" cellpadding="4" cellspacing="0">
<tr><th>Уровень</th><th>Как играет компьютер</th></tr>
<tr><td>🟢 Легкий</td><td>Случайные выстрелы</td></tr>
<tr><td>🟡 Сложный</td><td>Ищет вокруг попаданий</td></tr>
<tr><td>🔴 Супер-сложный</td><td>Анализирует направление, использует тепловую карту</td></tr>
</table>
<p>🔴 Супер-сложный учится: он запоминает, где стояли ваши корабли в доигранных партиях,
если вы расставляли их сами, и чем больше таких партий, тем больше полагается на ваши
привычки.</p>
<h4>🎨 ОБОЗНАЧЕНИЯ:</h4>
<ul>
<li><span style="color: #2C3E50;">🟦</span> Свой корабль</li>
<li><span style="color: #C41E3A;">💥</span> Попадание</li>
<li><span style="color: #8B0000;">💀</span> Потопленный корабль</li>
<li><span style="color: #666;">•</span> Промах</li>
</ul>
)";

// Shared by the buttons made in the constructor. The disabled colour is needed because refresh()
// greys out the placement and start buttons once play begins.
const char* const kButtonSheet =
    "QPushButton { background-color: #1976D2; color: white; border: none; border-radius: 5px;"
    " padding: 7px 14px; font-weight: bold; }"
    "QPushButton:hover { background-color: #1565C0; }"
    "QPushButton:disabled { background-color: #B0BEC5; }";

// The two enums are matched by name, since their order need not agree. There is no default branch,
// so a compiler with switch warnings on can point out a state added later; Sunk leaves the switch
// and takes the return below it.
FieldWidget::Look look_of(CellState state) {
    switch (state) {
        case CellState::Water:
            return FieldWidget::Look::Water;
        case CellState::Ship:
            return FieldWidget::Look::Ship;
        case CellState::Miss:
            return FieldWidget::Look::Miss;
        case CellState::Hit:
            return FieldWidget::Look::Hit;
        case CellState::Sunk:
            break;
    }
    return FieldWidget::Look::Sunk;
}

QString cell_text(int cell) {
    return QString::fromStdString(flotisa::cell_name(cell));
}

// "21 выстрел", "52 выстрела", "20 выстрелов".
QString shots_text(int shots) {
    return QString::number(shots) + QLatin1Char(' ') +
           tronvel::kit::plural(shots, QStringLiteral("выстрел"), QStringLiteral("выстрела"),
                                QStringLiteral("выстрелов"));
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: #1a2a3a;"));
    return label;
}

}  // namespace

FlotisaWindow::FlotisaWindow(std::uint32_t seed, const QString& memory_path, QWidget* parent)
    : QWidget(parent), game_(seed), memory_(memory_path) {
    // Must come before any save: game_over writes out game_.habits() in place of the old file, so
    // fleets not handed over here would be lost from it.
    game_.set_habits(memory_.load());
    setWindowTitle(QString::fromUtf8(tronvel::names::flotisa));
    setObjectName(QStringLiteral("flotisa_window"));

    level_ = new QComboBox(this);
    level_->setObjectName(QStringLiteral("level"));
    level_->setAccessibleName(QStringLiteral("Уровень сложности"));
    // Each item carries its Level as data, and start_game reads that and not the row, so the items
    // can be reordered without changing what they mean. The default below does go by row: 1 is the
    // second item.
    level_->addItem(QStringLiteral("🟢 Легкий"), static_cast<int>(flotisa::Level::Easy));
    level_->addItem(QStringLiteral("🟡 Сложный"), static_cast<int>(flotisa::Level::Hard));
    level_->addItem(QStringLiteral("🔴 Супер-сложный"), static_cast<int>(flotisa::Level::Super));
    level_->setCurrentIndex(1);

    // The object names are how code outside reaches the buttons: the snapshot tool finds "rotate",
    // "random_placement", "start_game" and "rules" by them, so a renamed button breaks it.
    auto make_button = [this](const QString& text, const char* name) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setStyleSheet(QString::fromLatin1(kButtonSheet));
        return button;
    };
    random_button_ = make_button(QStringLiteral("🎲 Случайная расстановка"), "random_placement");
    start_button_ = make_button(QStringLiteral("▶ Начать игру"), "start_game");
    new_button_ = make_button(QStringLiteral("🔄 Новая игра"), "new_game");
    rules_button_ = make_button(QStringLiteral("📚 Встроенные правила"), "rules");
    rotate_button_ = make_button(QString(), "rotate");

    auto* top = new QHBoxLayout;
    top->addWidget(caption(QStringLiteral("🤖 Уровень:"), this));
    top->addWidget(level_);
    top->addSpacing(12);
    top->addWidget(random_button_);
    top->addWidget(start_button_);
    top->addWidget(new_button_);
    top->addStretch(1);
    top->addWidget(rules_button_);

    own_field_ = new FieldWidget(QStringLiteral("own_field"), QStringLiteral("Ваше поле"), this);
    enemy_field_ =
        new FieldWidget(QStringLiteral("enemy_field"), QStringLiteral("Поле противника"), this);

    placement_ = new QLabel(this);
    placement_->setObjectName(QStringLiteral("placement"));
    placement_->setWordWrap(true);
    placement_->setStyleSheet(QStringLiteral("color: #666;"));
    // Its text must not widen the column, nor its lines push what is below:
    // as wide as the field leaves it, two lines high at all times.
    placement_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Two lines and 4 pixels to spare: with a line spacing of 16 that makes 36.
    placement_->setFixedHeight(2 * placement_->fontMetrics().lineSpacing() + 4);
    placement_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* own_column = new QVBoxLayout;
    own_column->addWidget(caption(QStringLiteral("🚢 Ваш флот"), this));
    own_column->addWidget(own_field_);
    auto* place_row = new QHBoxLayout;
    place_row->addWidget(rotate_button_);
    place_row->addWidget(placement_, 1);
    own_column->addLayout(place_row);
    own_column->addStretch(1);
    // The button's two texts take one width, so that the line beside it
    // keeps its place when the ship turns.
    int rotate_width = 0;
    // Each text is put on the button in turn to measure it, and the wider hint wins. The text left
    // over from the loop doesn't matter, as refresh() sets the right one at the end of the
    // constructor.
    for (const QString& text :
         {QStringLiteral("↔ Горизонтально"), QStringLiteral("↕ Вертикально")}) {
        rotate_button_->setText(text);
        rotate_width = std::max(rotate_width, rotate_button_->sizeHint().width());
    }
    rotate_button_->setFixedWidth(rotate_width);

    auto* enemy_column = new QVBoxLayout;
    enemy_column->addWidget(caption(QStringLiteral("🎯 Флот противника"), this));
    enemy_column->addWidget(enemy_field_);
    enemy_column->addStretch(1);

    auto* fields = new QHBoxLayout;
    fields->addLayout(own_column);
    fields->addSpacing(30);
    fields->addLayout(enemy_column);
    fields->addStretch(1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral(
        "QLabel { background-color: #e8f0fe; border: 1px solid #1976D2; border-radius: 8px;"
        " padding: 10px; font-size: 14px; color: #1a2a3a; }"));
    // Room for two lines whatever it says, so that the fields below stay put.
    status_->ensurePolished();
    // The style sheet sets its own font size, and ensurePolished() applies it before the metrics
    // are read; without that the height could come from the default font. Beyond two lines it adds
    // 10 of padding above and below, 1 of border on each side and 4 to spare: a line spacing of 18
    // gives 36 + 20 + 2 + 4 = 62.
    status_->setFixedHeight(2 * status_->fontMetrics().lineSpacing() + 2 * 10 + 2 + 4);
    score_ = new QLabel(this);
    score_->setObjectName(QStringLiteral("score"));
    score_->setStyleSheet(QStringLiteral("color: #666;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(12);
    layout->addLayout(top);
    layout->addWidget(status_);
    layout->addLayout(fields);
    layout->addWidget(score_);

    computer_timer_ = new QTimer(this);
    // One timeout is one shot. A repeating timer would go on calling computer_turn after the turn
    // had passed to the player.
    computer_timer_->setSingleShot(true);
    connect(computer_timer_, &QTimer::timeout, this, &FlotisaWindow::computer_turn);
    connect(own_field_, &FieldWidget::cell_clicked, this, &FlotisaWindow::own_cell_clicked);
    // A right click turns the next ship wherever on the field it lands, so the cell's index is
    // dropped.
    connect(own_field_, &FieldWidget::cell_right_clicked, this, [this](int) { rotate(); });
    connect(enemy_field_, &FieldWidget::cell_clicked, this, &FlotisaWindow::enemy_cell_clicked);
    connect(rotate_button_, &QPushButton::clicked, this, &FlotisaWindow::rotate);
    connect(random_button_, &QPushButton::clicked, this, &FlotisaWindow::random_placement);
    connect(start_button_, &QPushButton::clicked, this, &FlotisaWindow::start_game);
    connect(new_button_, &QPushButton::clicked, this, &FlotisaWindow::new_game);
    connect(rules_button_, &QPushButton::clicked, this, &FlotisaWindow::show_rules);

    // Comes last because it ends in refresh(), which touches the fields, labels and buttons made
    // above, and because it stops the timer, which must exist by then.
    new_game();
}

void FlotisaWindow::own_cell_clicked(int index) {
    if (game_.phase() != Phase::Placement) return;
    // Removal is tried first, so a click on a ship already laid takes it off and never counts as
    // an attempt to lay another over it. Only when there was nothing to remove does the click
    // place a ship.
    if (game_.remove_own(index)) {
        say(QStringLiteral("Корабль убран. Поставьте его заново."));
        refresh();
        return;
    }
    const int length = game_.own().next_length();
    if (length == 0) return;
    // The clicked cell becomes the ship's row and column, and the length is the game's choice, not
    // the player's: next_length() gives the ship due, or 0 when none is left.
    const flotisa::Ship ship{flotisa::row_of(index), flotisa::col_of(index), length, horizontal_};
    switch (game_.place_own(ship)) {
        case flotisa::PlaceError::None:
            say(game_.own().complete()
                    ? QStringLiteral("✅ Флот расставлен. Нажмите «▶ Начать игру».")
                    : QStringLiteral("Корабль поставлен. Ставьте следующий."));
            break;
        case flotisa::PlaceError::OutOfField:
            say(QStringLiteral("❌ Корабль не помещается в поле: поверните его или сдвиньте."));
            break;
        case flotisa::PlaceError::Touches:
            say(QStringLiteral("❌ Корабли не должны касаться друг друга, даже углами."));
            break;
        // Nothing is said for these two, and the status line keeps its last text.
        case flotisa::PlaceError::NoneLeft:
        case flotisa::PlaceError::Locked:
            break;
    }
    refresh();
}

void FlotisaWindow::enemy_cell_clicked(int index) {
    if (game_.phase() != Phase::PlayerTurn) return;
    const std::optional<flotisa::ShotResult> result = game_.player_fire(index);
    // An empty result means the shot was not taken. The field has not changed, so the handler
    // leaves without a repaint and the player may choose again.
    if (!result) {
        say(QStringLiteral("По клетке %1 уже стреляли: выберите другую.").arg(cell_text(index)));
        return;
    }
    // The two-argument arg() fills both places in one pass, so the text put in for the first is
    // not searched for further markers.
    const QString words = QStringLiteral("Вы: %1 — %2").arg(cell_text(index), shot_words(*result));
    // The phase after the shot decides what follows, not the answer: player_fire has already
    // settled whether the turn passes or the game is over. The default is a turn kept after a hit
    // or a sunk ship.
    switch (game_.phase()) {
        case Phase::Won:
            say(QStringLiteral("🏆 Победа! Весь флот противника потоплен за %1.")
                    .arg(shots_text(game_.player_shots())));
            game_over();
            break;
        case Phase::ComputerTurn:
            say(words + QStringLiteral(". 🤖 Ходит компьютер…"));
            // The shot is left to the timer, not made here, so that the event loop can paint the
            // player's own result first. With a delay of 0 it still waits for control to return to
            // the loop.
            computer_timer_->start(computer_delay_ms_);
            break;
        default:
            say(words + QStringLiteral(". Стреляйте ещё!"));
            break;
    }
    refresh();
}

// Called by the timer only. After a hit the phase is still ComputerTurn and the timer is started
// for the next shot; in the other branches it is left stopped. If the game returns no result,
// nothing is said and no further shot is planned.
void FlotisaWindow::computer_turn() {
    const std::optional<flotisa::ShotResult> result = game_.computer_fire();
    if (result) {
        const QString words = QStringLiteral("🤖 Компьютер: %1 — %2")
                                  .arg(cell_text(result->cell), shot_words(*result));
        switch (game_.phase()) {
            case Phase::Lost:
                say(QStringLiteral("💀 Поражение: компьютер потопил весь ваш флот за %1.")
                        .arg(shots_text(game_.computer_shots())));
                game_over();
                break;
            case Phase::ComputerTurn:
                say(words + QStringLiteral(". Компьютер стреляет ещё…"));
                computer_timer_->start(computer_delay_ms_);
                break;
            default:
                say(words + QStringLiteral(". 🎯 Ваш ход."));
                break;
        }
    }
    refresh();
}

// Reached from a win and from a loss alike. What save() returns is not looked at: a failure is
// only logged, and the game goes on with the habits it has in memory.
void FlotisaWindow::game_over() {
    // The game has just taken a fleet laid by hand into its habits; one it
    // dealt it leaves out, and the file is left as it was.
    if (game_.provenance() == flotisa::Provenance::ByHand) memory_.save(game_.habits());
}

QString FlotisaWindow::shot_words(const flotisa::ShotResult& result) const {
    switch (result.answer) {
        case Answer::Miss:
            return QStringLiteral("промах");
        case Answer::Hit:
            return QStringLiteral("попадание");
        case Answer::Sunk:
            break;
    }
    return QStringLiteral("корабль потоплен");
}

void FlotisaWindow::rotate() {
    if (game_.phase() != Phase::Placement) return;
    // Turns only the ship to be laid next; those on the field keep their direction. The choice
    // outlives new_game(), which doesn't reset it.
    horizontal_ = !horizontal_;
    refresh();
}

void FlotisaWindow::random_placement() {
    if (!game_.place_own_randomly()) return;
    say(QStringLiteral("✅ Флот расставлен. Нажмите «▶ Начать игру»."));
    refresh();
}

void FlotisaWindow::start_game() {
    // Handed over before start(), so that the game begins with the level on show. It is read again
    // at each press, and refresh() then locks the box until the next placement.
    game_.set_level(static_cast<flotisa::Level>(level_->currentData().toInt()));
    if (!game_.start()) return;
    say(QStringLiteral("Игра началась (%1). 🎯 Ваш ход: стреляйте по полю противника.")
            .arg(level_->currentText()));
    refresh();
}

void FlotisaWindow::new_game() {
    // Stopped first: a shot still pending from the old game would otherwise call computer_turn on
    // the new one.
    computer_timer_->stop();
    game_.new_game();
    say(QStringLiteral("Расставьте корабли на своём поле или нажмите «🎲 Случайная расстановка»."));
    refresh();
}

void FlotisaWindow::show_rules() {
    // Built on first use and kept. Closing only hides the dialog, so the pointer stays good and
    // the next call shows the same one, which the window owns as its parent.
    if (!rules_) {
        rules_ = new QDialog(this);
        rules_->setObjectName(QStringLiteral("rules_dialog"));
        rules_->setWindowTitle(QStringLiteral("📚 Встроенные правила"));
        rules_->resize(600, 780);
        auto* text = new QTextBrowser(rules_);
        text->setHtml(QString::fromUtf8(kRules));
        auto* buttons = new QDialogButtonBox(rules_);
        QPushButton* close =
            buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
        close->setObjectName(QStringLiteral("close_rules"));
        // A button with RejectRole makes the box emit rejected(), and that is what closes the
        // dialog.
        connect(buttons, &QDialogButtonBox::rejected, rules_, &QDialog::close);
        auto* layout = new QVBoxLayout(rules_);
        layout->addWidget(text);
        layout->addWidget(buttons);
    }
    // show() returns at once and does not block the game, so the rules may stay open during play;
    // raise() brings them forward when they are already open behind the window.
    rules_->show();
    rules_->raise();
}

void FlotisaWindow::say(const QString& text) {
    status_->setText(text);
}

// Draws everything from game_ and horizontal_ and changes neither, so it can be called after any
// move, and a handler need not know which cells its move touched: a sunk ship also marks the water
// around it. Going through all the cells is cheap, since show_cell skips those that look the same.
void FlotisaWindow::refresh() {
    const Phase phase = game_.phase();
    const bool placing = phase == Phase::Placement;
    const bool lost = phase == Phase::Lost;
    for (int c = 0; c < flotisa::kCells; ++c) {
        own_field_->show_cell(c, look_of(game_.own().state(c)));
        CellState enemy = game_.enemy().state(c);
        // The computer's ships stay hidden until the game is lost.
        if (enemy == CellState::Ship && !lost) enemy = CellState::Water;
        enemy_field_->show_cell(c, look_of(enemy));
    }
    // At most one field shows the hand cursor at a time, and on the computer's turn or after the
    // end neither does.
    own_field_->set_active(placing);
    enemy_field_->set_active(phase == Phase::PlayerTurn);

    level_->setEnabled(placing);
    random_button_->setEnabled(placing);
    // The one button that needs more than the phase: it opens when the last ship is laid and
    // closes again if one is taken off.
    start_button_->setEnabled(placing && game_.own().complete());
    rotate_button_->setVisible(placing);
    placement_->setVisible(placing);
    rotate_button_->setText(horizontal_ ? QStringLiteral("↔ Горизонтально")
                                        : QStringLiteral("↕ Вертикально"));
    if (placing) {
        QStringList left;
        // Longest first, leaving out lengths already used up. With the whole fleet still to lay it
        // reads "■■■■ × 1, ■■■ × 2, ■■ × 3, ■ × 4".
        for (int length = flotisa::kLongest; length >= 1; --length) {
            const int n = game_.own().left_to_place(length);
            // No break inside an item: "■■■ × 2" stays on one line.
            if (n > 0)
                left << QStringLiteral("%1\u00A0×\u00A0%2")
                            .arg(QString(length, QChar(0x25A0)))
                            .arg(n);
        }
        placement_->setText(left.isEmpty()
                                ? QStringLiteral("Все корабли на местах.")
                                : QStringLiteral("Осталось: ") + left.join(QStringLiteral(", ")));
    }
    // Empty while ships are being laid. Chaining arg() is sound here because only numbers go in,
    // and they can't contain a marker that a later call would fill.
    score_->setText(placing ? QString()
                            : QStringLiteral("Ваши выстрелы: %1 · выстрелы компьютера: %2 · "
                                             "кораблей на плаву: ваших %3, противника %4")
                                  .arg(game_.player_shots())
                                  .arg(game_.computer_shots())
                                  .arg(game_.own().ships_afloat())
                                  .arg(game_.enemy().ships_afloat()));
}
