#include "kartuna_module.h"

#include <tronvel/known_names.h>

#include <QVariant>
#include <random>

#include "kartuna_window.h"

namespace kartuna {

KartunaModule::KartunaModule(QObject* host)
    : WindowModule(host,
                   {QString::fromUtf8(tronvel::names::kartuna),
                    QStringLiteral("Карточная игра для дальнобойщиков (упрощенный Blackjack)."),
                    QStringLiteral("games")}) {}

QWidget* KartunaModule::create_window() {
    // Looked up now, not in the constructor: the host may set it later.
    const QString root = host() ? host()->property("script_dir").toString() : QString();
    std::random_device entropy;
    KartunaGame game{Deck(seeded_source(entropy()))};
    return new KartunaWindow(std::move(game), ScoreFile::path_in(root));
}

}  // namespace kartuna
