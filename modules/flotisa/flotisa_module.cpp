#include "flotisa_module.h"

#include <random>

#include "ui/flotisa_window.h"

FlotisaModule::FlotisaModule(QObject* host)
    : WindowModule(host,
                   {QStringLiteral("🎯 Флотиса"),
                    QStringLiteral("Классическая игра с умным ИИ и тремя уровнями сложности."),
                    QStringLiteral("games")}) {}

QWidget* FlotisaModule::create_window() {
    return new FlotisaWindow(std::random_device{}());
}
