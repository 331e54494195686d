/*
 * Declares the help dialog; its constructor creates the widgets, and the public pointers do not
 * own them, as the dialog does.
 */
#pragma once

#include "widgets/base_dialog.h"

class QLabel;
class QPushButton;
class QTextBrowser;

class HelpWindow : public BaseDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // The help document, rich text.
    static QString document();

    QLabel* header = nullptr;
    QTextBrowser* browser = nullptr;
    QPushButton* close_button = nullptr;

private:
    void setup_ui();
};
