// Placeholder: the real panel replaces this file.
#include "history/favorites_widget.h"
FavoritesWidget::FavoritesWidget(HistoryManager* hm, QWidget* mw) : QWidget(mw), history_manager(hm), main_window(mw) {}
void FavoritesWidget::setup_ui() {}
void FavoritesWidget::refresh() {}
void FavoritesWidget::on_item_double_clicked(QListWidgetItem*) {}
void FavoritesWidget::copy_to_max() {}
void FavoritesWidget::show_full_history() {}
void FavoritesWidget::remove_from_favorites() {}
