// Placeholder: the real command replaces this file.
#include "history/export_command.h"
namespace tronvel {
QString default_export_file_name(const QDateTime& now) { return QStringLiteral("tronvel_history_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx"); }
void run_export_command(HistoryManager*, QWidget*) {}
}
