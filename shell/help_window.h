#pragma once

#include "shell/base_dialog.h"

class QTextBrowser;

class HelpWindow : public BaseDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // The help document, rich text.
    static QString document();

    QTextBrowser* browser = nullptr;

private:
    void setup_ui();
};
