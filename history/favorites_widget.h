/*
 * Declares a list panel that reads favourites from a shared store and emits the record the user
 * opens. Its rows are a snapshot, so refresh() must follow changes made elsewhere.
 */
#pragma once

#include <QWidget>

#include "store/record.h"

class HistoryManager;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The favourites panel of the main page.
class FavoritesWidget : public QWidget {
    Q_OBJECT

public:
    FavoritesWidget(HistoryManager* history_manager, QWidget* main_window);

    // Not owned; the constructor already reads it through refresh().
    HistoryManager* history_manager = nullptr;
    QWidget* main_window = nullptr;
    QListWidget* favorites_list = nullptr;
    QPushButton* show_history_btn = nullptr;
    QPushButton* copy_btn = nullptr;
    QPushButton* delete_btn = nullptr;

signals:
    // Also relays the choice made in the full history window.
    void calculation_selected(const tronvel::Record& calculation);

public slots:
    void refresh();
    void on_item_double_clicked(QListWidgetItem* item);
    void copy_to_max();
    void show_full_history();
    void remove_from_favorites();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup_ui();
};
