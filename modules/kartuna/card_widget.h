// One card on the table, painted as a card: its index in two corners and
// the suit sign in the middle, red or black; or its back while face down.
#pragma once

#include <QWidget>

#include "card.h"

namespace kartuna {

class CardWidget : public QWidget {
    Q_OBJECT

public:
    CardWidget(const Card& card, bool face_up, QWidget* parent = nullptr);

    const Card& card() const { return card_; }
    bool face_up() const { return face_up_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Card card_;
    bool face_up_;
};

}  // namespace kartuna
