// The window of the built-in help.
#pragma once

#include <QDialog>

namespace ordium {

class OrdiumHelp : public QDialog {
    Q_OBJECT

public:
    explicit OrdiumHelp(QWidget* parent = nullptr);
};

}  // namespace ordium
