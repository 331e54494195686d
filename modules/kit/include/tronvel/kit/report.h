#pragma once

// A calculator's own workbook: a title, a block of inputs and a table of
// results whose best and worst rows are filled green and red. No widgets.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace tronvel::kit {

// A cell: a number (written as a number, in the money format unless the
// column says otherwise) or a text.
struct ReportValue {
    ReportValue(double v) : is_number(true), number(v) {}       // NOLINT: cells read best unadorned
    ReportValue(const QString& t) : text(t) {}                  // NOLINT
    ReportValue(const char* t) : text(QString::fromUtf8(t)) {}  // NOLINT
    // A number in an Excel number format of its own, over its column's
    // (a row of money in a table of litres, say).
    static ReportValue formatted(double v, const QString& format) {
        ReportValue cell(v);
        cell.format = format;
        return cell;
    }
    bool is_number = false;
    double number = 0.0;
    QString text;
    QString format;  // empty: the column's
};

struct Report {
    QString title;
    QString subtitle;  // e.g. the date; may be empty
    std::vector<std::pair<QString, ReportValue>> inputs;
    QStringList columns;
    // Excel number formats per column; a missing or empty one is "#,##0.00".
    QStringList column_formats;
    std::vector<std::vector<ReportValue>> rows;
    int best_row = -1;   // filled green
    int worst_row = -1;  // filled red
    QString note;        // a line under the table; may be empty
};

// Whether this build can write workbooks.
bool report_writer_available();

// The tooltip of a disabled export button: what to install.
QString report_writer_missing_text();

// Writes `report` to `path` through a temporary file in the same folder,
// checked and then renamed into place. False with the reason in `error`.
bool write_report(const Report& report, const QString& path, QString* error);

}  // namespace tronvel::kit
