#include "kartuna_module.h"

#include <QVariant>
#include <exception>
#include <random>

#include "kartuna_window.h"

namespace kartuna {

KartunaModule::KartunaModule(QObject* host) : host_(host) {}

KartunaModule::~KartunaModule() {
    delete window_.data();
}

QString KartunaModule::display_name() const {
    return QStringLiteral("🎲 Картуна");
}

QString KartunaModule::description() const {
    return QStringLiteral("Карточная игра для дальнобойщиков (упрощенный Blackjack).");
}

QString KartunaModule::menu_category() const {
    return QStringLiteral("games");
}

QWidget* KartunaModule::window() const {
    return window_.data();
}

void KartunaModule::run() {
    try {
        if (!window_) {
            // Looked up now, not in the constructor: the host may set it later.
            const QString root = host_ ? host_->property("script_dir").toString() : QString();
            std::random_device entropy;
            KartunaGame game{Deck(seeded_source(entropy()))};
            window_ = new KartunaWindow(std::move(game), ScoreFile::path_in(root));
        }
        if (window_->isMinimized())
            window_->showNormal();
        else
            window_->show();
        window_->raise();
        window_->activateWindow();
    } catch (const std::exception& e) {
        qWarning("Картуна: окно не открылось: %s", e.what());
    }
}

}  // namespace kartuna
