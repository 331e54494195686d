#include "flotisa_module.h"

#include <tronvel/known_names.h>

#include <QVariant>
#include <random>

#include "ui/flotisa_window.h"

FlotisaModule::FlotisaModule(QObject* host)
    : WindowModule(host,
                   {QString::fromUtf8(tronvel::names::flotisa),
                    QStringLiteral("Классическая игра с умным ИИ и тремя уровнями сложности."),
                    QStringLiteral("games")}) {}

QWidget* FlotisaModule::create_window() {
    // Looked up now, not in the constructor: the host may set it later.
    const QString root = host() ? host()->property("script_dir").toString() : QString();
    return new FlotisaWindow(std::random_device{}(), FleetMemory::path_in(root));
}
