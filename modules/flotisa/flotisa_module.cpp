#include "flotisa_module.h"

#include <random>

#include "ui/flotisa_window.h"

FlotisaModule::FlotisaModule(QObject* host) {
    Q_UNUSED(host);
}

FlotisaModule::~FlotisaModule() {
    delete window_.data();
}

QString FlotisaModule::display_name() const {
    return QStringLiteral("🎯 Флотиса");
}

QString FlotisaModule::description() const {
    return QStringLiteral("Классическая игра с умным ИИ и тремя уровнями сложности.");
}

QString FlotisaModule::menu_category() const {
    return QStringLiteral("games");
}

QWidget* FlotisaModule::window() const {
    return window_;
}

void FlotisaModule::run() {
    if (!window_) {
        window_ = new FlotisaWindow(std::random_device{}());
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}
