// Placeholder: the real export replaces this file.
#include "history/history_manager.h"
#include <stdexcept>
void HistoryManager::export_to_excel(const QString&) { throw std::runtime_error("not implemented"); }
