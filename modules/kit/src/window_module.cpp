/*
 * Creates the module's window on the first run and shows that same window again on later ones.
 * Exceptions from creating or showing it are logged as a warning and go no further than run().
 */
#include <tronvel/kit/window_module.h>

#include <QtGlobal>
#include <exception>

namespace tronvel::kit {

WindowModule::WindowModule(QObject* host, ModuleInfo info) : host_(host), info_(std::move(info)) {}

WindowModule::~WindowModule() {
    delete window_.data();
}

void WindowModule::run() {
    try {
        if (!window_) {
            window_ = create_window();
            // window_ stays empty here, so the next run tries to create the window again.
            if (!window_) return;
            // The module keeps its window between runs; closing only hides it.
            window_->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        // show() alone would leave a minimized window minimized.
        if (window_->isMinimized())
            window_->showNormal();
        else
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
