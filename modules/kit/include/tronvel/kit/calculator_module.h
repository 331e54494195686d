#pragma once

#include <tronvel/kit/calculator_form.h>
#include <tronvel/kit/calculator_window.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tronvel::kit {


struct ModuleInfo {
    QString display_name;
    QString description;
    QString menu_category = QStringLiteral("calculators");
};

// The plug-in class of a calculator, all but its constructor: the members
// the shell probes (display_name, description, menu_category, window,
// widget, run). A module derives from it, declares Q_OBJECT and a
// Q_INVOKABLE constructor taking the host, and makes its form:
//
//   class MyModule : public tronvel::kit::CalculatorModule {
//       Q_OBJECT
//   public:
//       Q_INVOKABLE explicit MyModule(QObject* host)
//           : CalculatorModule(host, {"🧪 Пример", "Описание"}) {}
//   protected:
//       tronvel::kit::CalculatorForm* create_form() override { return new MyForm; }
//   };
class CalculatorModule : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString display_name READ display_name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString menu_category READ menu_category CONSTANT)
    Q_PROPERTY(QWidget* window READ window)
    Q_PROPERTY(QWidget* widget READ widget)

public:
    CalculatorModule(QObject* host, ModuleInfo info);
    ~CalculatorModule() override;

    QString display_name() const { return info_.display_name; }
    QString description() const { return info_.description; }
    QString menu_category() const { return info_.menu_category; }
    // Both are the calculator window once run() has made it, else null.
    QWidget* window() const;
    QWidget* widget() const;
    CalculatorWindow* calculator_window() const { return window_; }

    // Makes the window on first use and brings it forward. Never throws.
    Q_INVOKABLE void run();

protected:
    virtual CalculatorForm* create_form() = 0;
    QObject* host() const { return host_; }

private:
    QPointer<QObject> host_;
    ModuleInfo info_;
    QPointer<CalculatorWindow> window_;
};

}  // namespace tronvel::kit
