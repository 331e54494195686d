/*
 * Wraps the form a module creates in a CalculatorWindow, to which calculator_window() casts the
 * made window back.
 */
#include <tronvel/kit/calculator_module.h>
#include <tronvel/kit/calculator_window.h>

namespace tronvel::kit {

CalculatorWindow* CalculatorModule::calculator_window() const {
    return qobject_cast<CalculatorWindow*>(window());
}

QWidget* CalculatorModule::create_window() {
    return new CalculatorWindow(host(), display_name(), create_form());
}

}  // namespace tronvel::kit
