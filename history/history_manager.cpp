// Placeholder: the real store replaces this file.
#include "history/history_manager.h"
HistoryManager::HistoryManager(QObject* parent, Clock clock) : QObject(parent), clock_(std::move(clock)) {}
HistoryManager::RecordList HistoryManager::load_history() { return {}; }
HistoryManager::RecordList HistoryManager::load_favorites() { return {}; }
void HistoryManager::save_history() {}
void HistoryManager::save_favorites() {}
void HistoryManager::add_to_history(const Record& c) { history.insert(history.begin(), c); }
bool HistoryManager::add_to_favorites(const Record& c) { favorites.insert(favorites.begin(), c); return true; }
void HistoryManager::remove_from_favorites(const std::string&) {}
void HistoryManager::remove_from_history(const std::string&) {}
void HistoryManager::clear_history() { history.clear(); }
void HistoryManager::clear_favorites() { favorites.clear(); }
