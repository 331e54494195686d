#pragma once

// A results table shows all its rows without a scroll bar or empty space.

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>
#include <algorithm>

namespace tronvel::kit {

inline void fit_table_height(QTableWidget* table) {
    table->resizeRowsToContents();
    int height =
        table->horizontalHeader()->isVisible() ? table->horizontalHeader()->sizeHint().height() : 0;
    for (int row = 0; row < table->rowCount(); ++row) height += table->rowHeight(row);
    height += 2 * table->frameWidth();
    table->setMinimumHeight(height);
    table->setMaximumHeight(height);
}

// The width a results table has before anything fills it.
constexpr int kResultsTableWidth = 560;

// Wide enough for every header and cell, never below the starting width:
// a table squeezed by its window elides the very marks it exists to show.
inline void fit_table_width(QTableWidget* table) {
    int width = 2 * table->frameWidth();
    if (table->verticalHeader()->isVisible()) width += table->verticalHeader()->width();
    // Public on the base class, protected on QTableView.
    const QAbstractItemView* view = table;
    for (int col = 0; col < table->columnCount(); ++col)
        width +=
            std::max(table->horizontalHeader()->sectionSizeHint(col), view->sizeHintForColumn(col));
    table->setMinimumWidth(std::max(kResultsTableWidth, width));
}

// A read-only table of figures under the form: headed columns, no row
// numbers, wide enough for the money format.
inline QTableWidget* results_table(int rows, const QStringList& headers,
                                   const QString& accessible_name, QWidget* parent) {
    auto* table = new QTableWidget(rows, headers.size(), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setAccessibleName(accessible_name);
    // The window sizes itself to what its results need.
    table->setMinimumWidth(kResultsTableWidth);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Nothing to pick in it: no Tab stop.
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

}  // namespace tronvel::kit
