// One 10 × 10 field of buttons with the letters across and the numbers
// down. Every cell is a button whose accessible name is its own ("А1" …
// "К10"); the field's object and accessible names tell the two fields apart.
#pragma once

#include <QWidget>
#include <array>

#include "engine/field.h"

class QPushButton;

class FieldWidget : public QWidget {
    Q_OBJECT

public:
    enum class Look { Water, Ship, Hit, Sunk, Miss };

    FieldWidget(const QString& object_name, const QString& accessible_name,
                QWidget* parent = nullptr);

    QPushButton* cell(int index) const { return cells_[index]; }
    Look look(int index) const { return looks_[index]; }
    void show_cell(int index, Look look);
    // Shots and placement only where the game takes them; the hand cursor
    // says so.
    void set_active(bool active);

signals:
    void cell_clicked(int index);
    void cell_right_clicked(int index);

private:
    std::array<QPushButton*, flotisa::kCells> cells_{};
    std::array<Look, flotisa::kCells> looks_{};
};
