#pragma once

#include "shell/base_dialog.h"

class QTextBrowser;

class AboutDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // The about document, rich text.
    static QString document();

    QTextBrowser* browser = nullptr;

private:
    void setup_ui();
};
