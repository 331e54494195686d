#pragma once

#include "history/record.h"
#include "shell/base_dialog.h"

class HistoryManager;
class QLabel;
class QPushButton;
class QTableWidget;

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

private:
    void setup_ui();
};
