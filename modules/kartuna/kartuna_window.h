// The game window: the table with both hands, the totals, the outcome, the
// score and the built-in rules.
#pragma once

#include <QWidget>

#include "kartuna_game.h"
#include "score_file.h"

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace kartuna {

class KartunaWindow : public QWidget {
    Q_OBJECT

public:
    // `score_path` empty: the score is kept for this run only.
    KartunaWindow(KartunaGame game, const QString& score_path, QWidget* parent = nullptr);

    const KartunaGame& game() const { return game_; }
    const Score& score() const { return score_; }

public slots:
    void new_round();
    void hit();
    void stand();
    // Asks first; the score starts again from nothing, also in its file.
    void reset_score();

protected:
    // A round is dealt whenever the window opens with no round in play.
    void showEvent(QShowEvent* event) override;

private:
    void setup_ui();
    void refresh();
    void after_move();
    void fill_hand(QWidget* row, const std::vector<Card>& cards, bool hide_second);
    QString outcome_detail() const;

    KartunaGame game_;
    ScoreFile score_file_;
    Score score_;

    QLabel* score_label_ = nullptr;
    QLabel* dealer_caption_ = nullptr;
    QLabel* player_caption_ = nullptr;
    QWidget* dealer_hand_ = nullptr;
    QWidget* player_hand_ = nullptr;
    QLabel* outcome_label_ = nullptr;
    QLabel* detail_label_ = nullptr;
    QPushButton* hit_button_ = nullptr;
    QPushButton* stand_button_ = nullptr;
    QPushButton* deal_button_ = nullptr;
    QPushButton* rules_button_ = nullptr;
    QPushButton* reset_button_ = nullptr;
    QLabel* rules_panel_ = nullptr;
};

}  // namespace kartuna
