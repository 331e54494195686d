/*
 * Shows one table of the game and passes the player's clicks to it. Each button calls a move of
 * game_; if the game accepts it, after_move counts a finished round, saves the score and calls
 * refresh. refresh redraws the hands, captions, outcome and buttons from game_ and score_, so the
 * widgets hold no game state of their own. The first round is dealt when the window is shown, not
 * when it is built.
 */
#include "kartuna_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

#include "card_widget.h"

namespace kartuna {

namespace {

// Both colours go in with one arg call, %1 for the normal state and %2 under the mouse. The
// disabled grey is shared, so a button that can't be used looks the same whatever its colour.
QString button_style(const char* colour, const char* hover) {
    return QStringLiteral(
               "QPushButton { background-color: %1; color: white; border: none; "
               "border-radius: 6px; padding: 10px 22px; font-size: 15px; font-weight: bold; }"
               "QPushButton:hover { background-color: %2; }"
               "QPushButton:disabled { background-color: #c0c0c0; color: #f4f4f4; }")
        .arg(QLatin1String(colour), QLatin1String(hover));
}

// The card values, 21, the dealer's 17 and the deck's low mark of 17 are written out here as plain
// text. A change to card_value, kTarget, kDealerStands or kLowMark has to be repeated in these
// lines.
const char* const kRules =
    "<h4>🃏 ЗНАЧЕНИЕ КАРТ:</h4>"
    "<table border='1' cellspacing='0' cellpadding='4'>"
    "<tr><th>Карта</th><th>Очки</th></tr>"
    "<tr><td>2-10</td><td>по номиналу</td></tr>"
    "<tr><td>Валет</td><td>2</td></tr>"
    "<tr><td>Дама</td><td>3</td></tr>"
    "<tr><td>Король</td><td>4</td></tr>"
    "<tr><td>Туз</td><td>11</td></tr>"
    "</table>"
    "<h4>🎮 ПРАВИЛА:</h4>"
    "<ul>"
    "<li>Цель: набрать 21 очко или как можно ближе</li>"
    "<li>Перебор (&gt;21) — проигрыш</li>"
    "<li>Дилер берет до 17 очков</li>"
    "<li>Кнопка \"ЕЩЁ\" — взять карту, \"ХВАТИТ\" — закончить ход</li>"
    "</ul>"
    "<p>Раздача: по две карты вам и дилеру, вторая карта дилера лежит рубашкой вверх, "
    "пока вы не скажете \"ХВАТИТ\". Туз всегда 11: два туза — уже перебор. "
    "С 21 очком ход заканчивается сам. Кто ближе к 21, тот выиграл; поровну — ничья. "
    "Колода — 52 карты; когда в ней остается меньше 17, берется новая, перетасованная.</p>"
    "<p>Лучшая простая стратегия — брать карту, пока у вас меньше 18: так вы теряете "
    "в среднем 7,4 % ставки за раунд (если останавливаться уже на 17 — 7,8 %).</p>";

}  // namespace

KartunaWindow::KartunaWindow(KartunaGame game, const QString& score_path, QWidget* parent)
    : QWidget(parent), game_(std::move(game)), score_file_(score_path) {
    setWindowTitle(QStringLiteral("🎲 Картуна"));
    score_ = score_file_.load();
    // The widgets must exist before refresh writes to them. No round has been dealt at this point,
    // so the first refresh shows empty hands with totals of 0.
    setup_ui();
    refresh();
}

void KartunaWindow::setup_ui() {
    // The rules open beside the table, not under it: the window grows
    // sideways and keeps its height on small screens.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(18, 14, 18, 14);
    outer->setSpacing(16);
    auto* layout = new QVBoxLayout;
    layout->setSpacing(12);
    // The table's column has the stretch and the rules panel has none, so extra width goes to the
    // table.
    outer->addLayout(layout, 1);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("🎲 Картуна"), this);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #1a2a3a;"));
    score_label_ = new QLabel(this);
    score_label_->setObjectName(QStringLiteral("score_label"));
    score_label_->setStyleSheet(
        QStringLiteral("background-color: #fff3cd; border: 1px solid #FFA000; border-radius: 6px; "
                       "padding: 6px 12px; font-size: 14px; color: #1a2a3a;"));
    reset_button_ = new QPushButton(QStringLiteral("↺ Сбросить счёт"), this);
    reset_button_->setObjectName(QStringLiteral("reset_score"));
    reset_button_->setCursor(Qt::PointingHandCursor);
    reset_button_->setStyleSheet(
        QStringLiteral("QPushButton { background-color: white; color: #1a2a3a; "
                       "border: 1px solid #FFA000; border-radius: 6px; padding: 6px 10px; "
                       "font-size: 13px; }"
                       "QPushButton:hover { background-color: #fff3cd; }"));
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(score_label_);
    header->addWidget(reset_button_);
    layout->addLayout(header);

    auto* table = new QFrame(this);
    table->setObjectName(QStringLiteral("table"));
    table->setStyleSheet(
        QStringLiteral("QFrame#table { background-color: #2E7D32; border: 3px solid #1B5E20; "
                       "border-radius: 12px; }"
                       "QLabel { color: white; font-size: 16px; font-weight: bold; }"));
    // Six cards a row without growing; more widen the window.
    table->setMinimumWidth(600);
    auto* felt = new QVBoxLayout(table);
    // A card is 76 wide and the gap 8, so six cards take 6 * 76 + 5 * 8 = 496 of the 568 left
    // between these margins; a seventh would need 580.
    felt->setContentsMargins(16, 12, 16, 12);
    felt->setSpacing(8);
    // Builds an empty row for one hand; fill_hand puts the cards in later.
    auto make_row = [&](const char* name) {
        auto* row = new QWidget(table);
        row->setObjectName(QLatin1String(name));
        // A card is 108 high. The minimum keeps the row open while it is empty, so the table
        // doesn't jump when the first cards arrive.
        row->setMinimumHeight(112);
        auto* cards = new QHBoxLayout(row);
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setSpacing(8);
        // The stretch keeps the cards to the left. fill_hand counts on it being the last item in
        // the row and leaves it there.
        cards->addStretch(1);
        return row;
    };
    dealer_caption_ = new QLabel(table);
    dealer_caption_->setObjectName(QStringLiteral("dealer_total"));
    dealer_hand_ = make_row("dealer_hand");
    player_caption_ = new QLabel(table);
    player_caption_->setObjectName(QStringLiteral("player_total"));
    player_hand_ = make_row("player_hand");
    felt->addWidget(dealer_caption_);
    felt->addWidget(dealer_hand_);
    felt->addSpacing(10);
    felt->addWidget(player_caption_);
    felt->addWidget(player_hand_);
    layout->addWidget(table);

    outcome_label_ = new QLabel(this);
    outcome_label_->setObjectName(QStringLiteral("outcome_label"));
    outcome_label_->setAlignment(Qt::AlignCenter);
    detail_label_ = new QLabel(this);
    detail_label_->setObjectName(QStringLiteral("detail_label"));
    detail_label_->setAlignment(Qt::AlignCenter);
    detail_label_->setStyleSheet(QStringLiteral("font-size: 14px; color: #666;"));
    layout->addWidget(outcome_label_);
    layout->addWidget(detail_label_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    hit_button_ = new QPushButton(QStringLiteral("ЕЩЁ"), this);
    hit_button_->setStyleSheet(button_style("#1976D2", "#1565C0"));
    stand_button_ = new QPushButton(QStringLiteral("ХВАТИТ"), this);
    stand_button_->setStyleSheet(button_style("#FFA000", "#FF8F00"));
    deal_button_ = new QPushButton(QStringLiteral("🔄 Новая раздача"), this);
    deal_button_->setStyleSheet(button_style("#757575", "#616161"));
    rules_button_ = new QPushButton(QStringLiteral("📚 Встроенные правила"), this);
    rules_button_->setCheckable(true);
    rules_button_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #e8f0fe; color: #1a2a3a; border: 1px solid #1976D2; "
        "border-radius: 6px; padding: 10px 16px; font-size: 14px; }"
        "QPushButton:checked { background-color: #1976D2; color: white; }"));
    for (QPushButton* button : {hit_button_, stand_button_, deal_button_, rules_button_}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    // Index 3 is just after the deal button, so the three game buttons stay on the left and the
    // rules button moves to the right edge.
    buttons->insertStretch(3, 1);
    layout->addLayout(buttons);

    rules_panel_ = new QLabel(QString::fromUtf8(kRules), this);
    rules_panel_->setObjectName(QStringLiteral("rules_panel"));
    rules_panel_->setTextFormat(Qt::RichText);
    rules_panel_->setWordWrap(true);
    rules_panel_->setStyleSheet(
        QStringLiteral("background-color: #e8f0fe; border: 1px solid #1976D2; border-radius: 8px; "
                       "padding: 10px; color: #1a2a3a; font-size: 13px;"));
    rules_panel_->setFixedWidth(340);
    rules_panel_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // As tall as its text: the window grows to show all of it rather than
    // cut off the last lines.
    rules_panel_->ensurePolished();
    // Polishing first applies the style sheet, so its padding and 13px font count in the measured
    // height. The width passed here has to match the fixed width set above.
    rules_panel_->setMinimumHeight(rules_panel_->heightForWidth(340));
    // Starts hidden to agree with the rules button, which starts unchecked; from then on the
    // button's toggled signal keeps the two in step.
    rules_panel_->hide();
    // Takes up the spare height when the open rules are taller than the table's column, so the
    // table and buttons stay together at the top.
    layout->addStretch(1);
    outer->addWidget(rules_panel_, 0, Qt::AlignTop);

    connect(hit_button_, &QPushButton::clicked, this, &KartunaWindow::hit);
    connect(stand_button_, &QPushButton::clicked, this, &KartunaWindow::stand);
    connect(deal_button_, &QPushButton::clicked, this, &KartunaWindow::new_round);
    // toggled carries the new checked state, which goes straight to setVisible, so no slot of our
    // own is needed.
    connect(rules_button_, &QPushButton::toggled, rules_panel_, &QWidget::setVisible);
    connect(reset_button_, &QPushButton::clicked, this, &KartunaWindow::reset_score);
}

void KartunaWindow::reset_score() {
    const auto answer = QMessageBox::question(
        this, QStringLiteral("Подтверждение"),
        QStringLiteral("Сбросить счёт? Победы, поражения и ничьи начнутся с нуля."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Any other answer leaves both the counts and the file as they were.
    if (answer != QMessageBox::Yes) return;
    // Only the counts start again; a round in progress goes on and is counted from zero when it
    // ends.
    score_ = Score();
    score_file_.save(score_);
    refresh();
}

void KartunaWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored, and must not deal. The second test keeps an unfinished round when the window is
    // hidden and shown again; a finished one gives way to a new deal.
    if (!event->spontaneous() && !game_.player_turn()) new_round();
}

void KartunaWindow::new_round() {
    // A deal can end the round by itself, with 21 or two Aces, so it goes through after_move like
    // any other move and is counted at once.
    if (!game_.deal()) return;
    after_move();
}

void KartunaWindow::hit() {
    // A refused move has to stop here. After a finished round game_.finished() stays true, so
    // going on to after_move would count the same outcome a second time.
    if (!game_.hit()) return;
    after_move();
}

void KartunaWindow::stand() {
    // An accepted stand plays out the dealer's hand and settles the round before it returns, so
    // after_move finds it finished.
    if (!game_.stand()) return;
    after_move();
}

void KartunaWindow::after_move() {
    // Counted once, on the move that ends the round.
    if (game_.finished()) {
        score_.add(game_.outcome());
        // Saved after each finished round rather than on closing, so the file doesn't depend on
        // how the window goes away.
        score_file_.save(score_);
    }
    refresh();
}

// Rebuilds a row from scratch, since a CardWidget can't be turned over or given another card.
// `hide_second` lays the card at index 1 face down, which is how the dealer's hand looks during
// the player's turn.
void KartunaWindow::fill_hand(QWidget* row, const std::vector<Card>& cards, bool hide_second) {
    // The cast is unchecked and relies on make_row having given the row a QHBoxLayout.
    auto* cards_layout = static_cast<QHBoxLayout*>(row->layout());
    // Stops at one item, the trailing stretch, so index 0 is a card each time round.
    while (cards_layout->count() > 1) {
        QLayoutItem* item = cards_layout->takeAt(0);
        // takeAt hands over the layout item, and deleting that item does not delete its widget, so
        // both are deleted, the widget first while the item can still name it.
        delete item->widget();
        delete item;
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const bool up = !(hide_second && i == 1);
        // Inserting at i puts the cards in dealing order and pushes the stretch along behind them.
        cards_layout->insertWidget(static_cast<int>(i), new CardWidget(cards[i], up, row));
    }
}

// Explains the result in numbers, for a finished round. The tests follow the order in settle: a
// player's bust decides the round whatever the dealer holds, so the dealer's total is left out.
// Otherwise 21 from the first two cards is mentioned ahead of the comparison, and with 20 against
// 18 the text gives just those two totals.
QString KartunaWindow::outcome_detail() const {
    const int mine = game_.player_total();
    const int theirs = game_.dealer_total();
    if (game_.player_bust()) return QStringLiteral("💥 Перебор: у вас %1").arg(mine);
    const QString natural = game_.natural() ? QStringLiteral("21 с первых двух карт! ") : QString();
    if (game_.dealer_bust()) return natural + QStringLiteral("💥 Перебор у дилера: %1").arg(theirs);
    return natural + QStringLiteral("Ваши %1 против %2 у дилера").arg(mine).arg(theirs);
}

// Safe to repeat, as it changes neither the game nor the score. It has to follow each change to
// either, because nothing else updates these widgets after setup.
void KartunaWindow::refresh() {
    // One flag drives both the face-down card and the caption, so they can't disagree: a King with
    // a hidden 9 reads "4 + ?", and 13 once the card is open.
    const bool hidden = game_.dealer_hidden();
    fill_hand(dealer_hand_, game_.dealer_cards(), hidden);
    fill_hand(player_hand_, game_.player_cards(), false);
    dealer_caption_->setText(
        hidden ? QStringLiteral("🤖 Дилер: %1 + ?").arg(game_.dealer_shown_total())
               : QStringLiteral("🤖 Дилер: %1").arg(game_.dealer_total()));
    player_caption_->setText(QStringLiteral("👤 Вы: %1").arg(game_.player_total()));

    QString text;
    QString colour = QStringLiteral("#1a2a3a");
    switch (game_.outcome()) {
        case Outcome::Win:
            text = QStringLiteral("🏆 Вы выиграли");
            colour = QStringLiteral("#2E7D32");
            break;
        case Outcome::Loss:
            text = QStringLiteral("😞 Вы проиграли");
            colour = QStringLiteral("#C41E3A");
            break;
        case Outcome::Draw:
            text = QStringLiteral("🤝 Ничья");
            colour = QStringLiteral("#F57C00");
            break;
        // Stands for a round still being played, and also for the moment before the first deal.
        case Outcome::None:
            text = QStringLiteral("👉 Ваш ход");
            break;
    }
    outcome_label_->setText(text);
    outcome_label_->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: bold; color: %1;").arg(colour));
    // outcome_detail reads the dealer's whole total, hidden card included, so it is used only once
    // the round is finished; until then the line tells what the buttons do.
    detail_label_->setText(
        game_.finished() ? outcome_detail()
                         : QStringLiteral("\"ЕЩЁ\" — взять карту, \"ХВАТИТ\" — закончить ход"));

    // The buttons mirror what the game would accept: hit and stand during the player's turn, a new
    // deal only outside it. Before the first round that leaves just the deal button.
    const bool turn = game_.player_turn();
    hit_button_->setEnabled(turn);
    stand_button_->setEnabled(turn);
    deal_button_->setEnabled(!turn);

    score_label_->setText(QStringLiteral("📊 Счёт: 🏆 %1   😞 %2   🤝 %3")
                              .arg(score_.wins)
                              .arg(score_.losses)
                              .arg(score_.draws));
    // Gives in words what the label shows with signs alone.
    score_label_->setToolTip(QStringLiteral("Победы: %1, поражения: %2, ничьи: %3")
                                 .arg(score_.wins)
                                 .arg(score_.losses)
                                 .arg(score_.draws));
}

}  // namespace kartuna
