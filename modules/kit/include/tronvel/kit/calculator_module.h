#pragma once

#include <tronvel/kit/calculator_form.h>
#include <tronvel/kit/calculator_window.h>
#include <tronvel/kit/window_module.h>

#include <QWidget>

namespace tronvel::kit {

// The plug-in class of a calculator: a window module whose window is the
// kit's calculator window around the module's form, and which the shell
// also restores saved calculations through (widget). A module derives from
// it, declares Q_OBJECT and a Q_INVOKABLE constructor taking the host, and
// makes its form:
//
//   class MyModule : public tronvel::kit::CalculatorModule {
//       Q_OBJECT
//   public:
//       Q_INVOKABLE explicit MyModule(QObject* host)
//           : CalculatorModule(host, {"🧪 Пример", "Описание"}) {}
//   protected:
//       tronvel::kit::CalculatorForm* create_form() override { return new MyForm; }
//   };
class CalculatorModule : public WindowModule {
    Q_OBJECT
    Q_PROPERTY(QWidget* widget READ widget)

public:
    using WindowModule::WindowModule;

    // The calculator window once run() has made it, else null.
    QWidget* widget() const { return window(); }
    CalculatorWindow* calculator_window() const;

protected:
    virtual CalculatorForm* create_form() = 0;
    QWidget* create_window() final;
};

}  // namespace tronvel::kit
