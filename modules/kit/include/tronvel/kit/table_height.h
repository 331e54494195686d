#pragma once

// A results table shows all its rows without a scroll bar or empty space.

#include <QHeaderView>
#include <QTableWidget>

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

}  // namespace tronvel::kit
