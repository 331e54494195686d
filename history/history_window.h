#pragma once

#include <QString>
#include <string>

#include "store/message_format.h"
#include "store/record.h"
#include "widgets/base_dialog.h"

class HistoryManager;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace tronvel {

// How the record's `key` shows in a table cell or a list line: text as it is,
// numbers as the files store them, null as nothing, anything else as compact
// JSON; `fallback` when the key is absent. Cut to SHOWN_LIMIT characters and
// "…", so that laying out a row costs the same for a text of megabytes (the
// record keeps the whole text).
QString shown_field(const Json& record, const char* key, const QString& fallback = {});

// The `id` by which the store can remove the record: its text when it is
// non-empty text, else empty (the store's removals take text ids only).
std::string removable_id(const Json& record);

}  // namespace tronvel

// The whole history in a table, with per-row commands.
class HistoryWindow : public BaseDialog {
    Q_OBJECT

public:
    HistoryWindow(HistoryManager* history_manager, QWidget* parent = nullptr);

    HistoryManager* history_manager = nullptr;
    QWidget* parent_window = nullptr;
    QLabel* stats_label = nullptr;
    QTableWidget* history_table = nullptr;
    QPushButton* refresh_btn = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* close_btn = nullptr;

signals:
    void calculation_selected(const tronvel::Record& calculation);

public slots:
    void load_history();
    void open_calculation(const tronvel::Record& calculation);
    void add_to_favorites(const tronvel::Record& calculation);
    void remove_from_favorites(const tronvel::Record& calculation);
    void delete_from_history(const tronvel::Record& calculation);
    void copy_to_max(const tronvel::Record& calculation);
    void export_to_excel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setup_ui();
    // What "📂" on `row` does; nothing for a row that holds no record.
    void open_row(int row);
    QWidget* make_actions_widget(const tronvel::Record& calculation, bool favorite);
    void refresh_parent_favorites();
};
