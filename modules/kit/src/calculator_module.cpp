#include <tronvel/kit/calculator_module.h>
#include <tronvel/kit/calculator_window.h>

#include <QtGlobal>
#include <exception>

namespace tronvel::kit {

CalculatorModule::CalculatorModule(QObject* host, ModuleInfo info)
    : host_(host), info_(std::move(info)) {}

CalculatorModule::~CalculatorModule() {
    delete window_.data();
}

QWidget* CalculatorModule::window() const {
    return window_.data();
}
QWidget* CalculatorModule::widget() const {
    return window_.data();
}

void CalculatorModule::run() {
    try {
        if (!window_) window_ = new CalculatorWindow(host_, info_.display_name, create_form());
        window_->show();
        window_->raise();
        window_->activateWindow();
    } catch (const std::exception& e) {
        qWarning("%s: %s", qUtf8Printable(info_.display_name), e.what());
    } catch (...) {
        qWarning("%s: window failed", qUtf8Printable(info_.display_name));
    }
}

}  // namespace tronvel::kit
