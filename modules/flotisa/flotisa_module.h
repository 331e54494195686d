// The plug-in's module class: the shell's entry to the game. The game
// keeps no records, so nothing goes to the history.
#pragma once

#include <tronvel/kit/window_module.h>

class FlotisaModule : public tronvel::kit::WindowModule {
    Q_OBJECT

public:
    Q_INVOKABLE explicit FlotisaModule(QObject* host);

protected:
    QWidget* create_window() override;
};
