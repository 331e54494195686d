#pragma once

#include <QStringList>

#include "widgets/base_dialog.h"

class QLabel;
class QListWidget;
class QPushButton;

// Switches discovered modules into and out of the menus.
class ModulesDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit ModulesDialog(QWidget* host);

    QWidget* main_window = nullptr;
    // The list's first row while the manager has skipped plug-ins that
    // crashed the program at an earlier start, telling the user how to try
    // them again; null otherwise.
    QLabel* skipped_label = nullptr;
    QListWidget* modules_list = nullptr;
    QPushButton* refresh_btn = nullptr;
    QPushButton* close_btn = nullptr;

public slots:
    void load_modules();
    void on_module_toggled(int state);
    void refresh_modules();

private:
    void setup_ui();
    void show_skipped(const QStringList& plugin_files);
};
