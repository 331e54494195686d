#pragma once

#include <QList>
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
    // One row each for the plug-ins the last scan refused (folder, where it
    // came from, why), after the modules' rows.
    QList<QLabel*> problem_labels;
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
    void show_problem(const QString& file, const QString& origin, const QString& reason);
};
