#pragma once

#include "widgets/base_dialog.h"

class QDialogButtonBox;
class QLabel;
class QTextBrowser;

class AboutDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // The about document, rich text.
    static QString document();

    // Contact texts, shown here and in the help document.
    static QString developer_contact();
    static QString support_contact();

    QLabel* icon_label = nullptr;
    QLabel* title_label = nullptr;
    QLabel* version_label = nullptr;
    QTextBrowser* browser = nullptr;
    QDialogButtonBox* button_box = nullptr;

private:
    void setup_ui();
};
