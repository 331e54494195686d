#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class HistoryManager;
class QWidget;

namespace tronvel {

// "tronvel_history_" + YYYYMMDD_hhmmss + ".xlsx"
QString default_export_file_name(const QDateTime& now);

// Asks for the path to save to; an empty answer means the user cancelled.
// Given the parent, the caption, the proposed name and the filter, like
// QFileDialog::getSaveFileName, which is the default.
using SaveFileDialog = std::function<QString(QWidget* parent, const QString& caption,
                                             const QString& proposed, const QString& filter)>;

// The export command of the main window and the history window: asks for a
// file name and reports the outcome in boxes parented to `parent`. The
// proposed name takes the time from the store's clock.
void run_export_command(HistoryManager* store, QWidget* parent);
void run_export_command(HistoryManager* store, QWidget* parent, const SaveFileDialog& ask);

}  // namespace tronvel
