#include "flotisa_module.h"

#include <tronvel/known_names.h>

#include <random>

#include "ui/flotisa_window.h"

FlotisaModule::FlotisaModule(QObject* host)
    : WindowModule(host,
                   {QString::fromUtf8(tronvel::names::flotisa),
                    QStringLiteral("Классическая игра с умным ИИ и тремя уровнями сложности."),
                    QStringLiteral("games")}) {}

QWidget* FlotisaModule::create_window() {
    return new FlotisaWindow(std::random_device{}());
}
