/*
 * Builds a grid of buttons under a row of letters and beside a column of numbers, and turns clicks
 * on them into signals that carry the cell's index. The widget knows no rules of the game: its
 * owner listens to the signals and calls show_cell with what each cell should look like. The look
 * last shown is remembered, so a whole field can be repainted cheaply after each move.
 */
#include "ui/field_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kCellSize = 36;

struct LookStyle {
    const char* symbol;
    const char* state;  // read out by screen readers after the cell's name
    const char* sheet;
};

// The table is indexed by the value of Look, so its rows must stand in the order of the enum:
// Water, Ship, Hit, Sunk, Miss. A look added to the enum needs its row at the same place here.
const LookStyle& style_of(FieldWidget::Look look) {
    static const LookStyle styles[] = {
        {"", "вода",
         "QPushButton { background-color: #EAF4FC; border: 1px solid #B0C4D8; }"
         "QPushButton:hover { background-color: #D4E8F8; }"},
        {"🟦", "свой корабль",
         "QPushButton { background-color: #D5DEE8; border: 2px solid #2C3E50; color: #2C3E50;"
         " font-size: 18px; }"},
        {"💥", "попадание",
         "QPushButton { background-color: #FBE3E7; border: 2px solid #C41E3A; color: #C41E3A;"
         " font-size: 18px; }"},
        {"💀", "потопленный корабль",
         "QPushButton { background-color: #F2C9C9; border: 2px solid #8B0000; color: #8B0000;"
         " font-size: 18px; }"},
        {"•", "промах",
         "QPushButton { background-color: #F4F6F8; border: 1px solid #C8D0D8; color: #666;"
         " font-size: 22px; font-weight: bold; }"},
    };
    return styles[static_cast<int>(look)];
}

}  // namespace

FieldWidget::FieldWidget(const QString& object_name, const QString& accessible_name,
                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(object_name);
    setAccessibleName(accessible_name);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int col = 0; col < flotisa::kSize; ++col) {
        auto* letter = new QLabel(QString::fromUtf8(flotisa::column_letters()[col]), this);
        letter->setAlignment(Qt::AlignCenter);
        letter->setStyleSheet(QStringLiteral("font-weight: bold; color: #1a2a3a;"));
        grid->addWidget(letter, 0, col + 1);
    }
    for (int row = 0; row < flotisa::kSize; ++row) {
        auto* number = new QLabel(QString::number(row + 1), this);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setStyleSheet(
            QStringLiteral("font-weight: bold; color: #1a2a3a; padding-right: 4px;"));
        grid->addWidget(number, row + 1, 0);
    }
    for (int index = 0; index < flotisa::kCells; ++index) {
        auto* button = new QPushButton(this);
        button->setFixedSize(kCellSize, kCellSize);
        // Cells take the focus from the Tab key but not from a mouse click.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(QString::fromStdString(flotisa::cell_name(index)));
        // With this policy a right click arrives as customContextMenuRequested, which is passed on
        // below as cell_right_clicked.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QPushButton::clicked, this, [this, index] { emit cell_clicked(index); });
        connect(button, &QPushButton::customContextMenuRequested, this,
                [this, index] { emit cell_right_clicked(index); });
        // Row 0 and column 0 of the layout hold the captions, hence the + 1: the cell at row 2,
        // column 4 goes to 3, 5.
        grid->addWidget(button, flotisa::row_of(index) + 1, flotisa::col_of(index) + 1);
        cells_[index] = button;
        looks_[index] = Look::Miss;  // differs from the first look shown
        show_cell(index, Look::Water);
    }
}

void FieldWidget::show_cell(int index, Look look) {
    // Setting a style sheet is costly, and owners may repaint all the cells when only a few have
    // changed.
    if (looks_[index] == look) return;
    looks_[index] = look;
    const LookStyle& style = style_of(look);
    QPushButton* button = cells_[index];
    button->setText(QString::fromUtf8(style.symbol));
    button->setStyleSheet(QString::fromUtf8(style.sheet));
    button->setAccessibleDescription(QString::fromUtf8(style.state));
}

// Only the cursor changes: the buttons stay enabled and go on sending their signals, so the
// receiver has to check for itself whether a click counts.
void FieldWidget::set_active(bool active) {
    for (QPushButton* button : cells_)
        button->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
