/*
 * Takes an export from the file dialog to the result box. The shorter overload only supplies the
 * standard save dialog; the longer one checks that exporting is available, asks for a path and
 * hands it to the store. Exceptions from these steps become an error box.
 */
#include "history/export_command.h"

#include <tronvel/safe_file.h>

#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <exception>

#include "base/settings.h"
#include "store/history_manager.h"

namespace tronvel {

// Fixed-width fields from year down to second make names sort by time: 09:05:07 ends as 090507.
QString default_export_file_name(const QDateTime& now) {
    // The C locale's digits: a file name, whatever the desktop's locale writes.
    return QStringLiteral("tronvel_history_") +
           QLocale::c().toString(now, QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

void run_export_command(HistoryManager* store, QWidget* parent) {
    run_export_command(
        store, parent,
        [](QWidget* p, const QString& caption, const QString& proposed, const QString& filter) {
            keep_qt_settings_usable();
            return QFileDialog::getSaveFileName(p, caption, proposed, filter);
        });
}

void run_export_command(HistoryManager* store, QWidget* parent, const SaveFileDialog& ask) {
    if (!EXCEL_AVAILABLE) {
        QMessageBox::warning(parent, QStringLiteral("Ошибка"),
                             QStringLiteral("Библиотека ") + settings::spreadsheet_library() +
                                 QStringLiteral(" не установлена.\n\n") +
                                 settings::spreadsheet_install_command());
        return;
    }
    QString failure;
    try {
        // Inside the try, so a throwing clock or dialog is reported too; `store` must not be null
        // here.
        const QString proposed = default_export_file_name(store->now());
        const QString path = ask(parent, QStringLiteral("Сохранить историю в Excel"), proposed,
                                 QStringLiteral("Excel Files (*.xlsx)"));
        // Cancelling leaves before the store is asked to write, and shows no box.
        if (path.isEmpty()) return;
        store->export_to_excel(path);
        QMessageBox::information(parent, QStringLiteral("Готово"),
                                 QStringLiteral("✅ История экспортирована!"));
        return;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        // Something thrown that is not a std::exception has no what() to show.
        failure = QStringLiteral("Неизвестная ошибка");
    }
    QMessageBox::critical(parent, QStringLiteral("Ошибка"),
                          QStringLiteral("Не удалось экспортировать:\n") + failure);
}

}  // namespace tronvel
