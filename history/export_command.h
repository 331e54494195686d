#pragma once

#include <QDateTime>
#include <QString>

class HistoryManager;
class QWidget;

namespace tronvel {

// "tronvel_history_" + YYYYMMDD_hhmmss + ".xlsx"
QString default_export_file_name(const QDateTime& now);

// The export command of the main window and the history window: asks for a
// file name and reports the outcome in boxes parented to `parent`.
void run_export_command(HistoryManager* store, QWidget* parent);

}  // namespace tronvel
