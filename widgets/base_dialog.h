#pragma once

#include <QDialog>

class QShowEvent;

// The base of every dialog: no context-help button, the application icon,
// centred on its parent each time it is shown.
class BaseDialog : public QDialog {
    Q_OBJECT

public:
    explicit BaseDialog(QWidget* parent = nullptr);

    void center_on_parent();

protected:
    void showEvent(QShowEvent* event) override;
};
