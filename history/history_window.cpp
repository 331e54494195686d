// Placeholder: the real window replaces this file.
#include "history/history_window.h"
HistoryWindow::HistoryWindow(HistoryManager* hm, QWidget* parent) : BaseDialog(parent), history_manager(hm), parent_window(parent) {}
void HistoryWindow::setup_ui() {}
void HistoryWindow::load_history() {}
void HistoryWindow::open_calculation(const tronvel::Record&) {}
void HistoryWindow::add_to_favorites(const tronvel::Record&) {}
void HistoryWindow::remove_from_favorites(const tronvel::Record&) {}
void HistoryWindow::delete_from_history(const tronvel::Record&) {}
void HistoryWindow::copy_to_max(const tronvel::Record&) {}
void HistoryWindow::export_to_excel() {}
