// The plug-in's module class: what the shell constructs, lists and runs.
#pragma once

#include <tronvel/kit/window_module.h>

namespace kartuna {

class KartunaModule : public tronvel::kit::WindowModule {
    Q_OBJECT

public:
    Q_INVOKABLE explicit KartunaModule(QObject* host);

protected:
    // The table, a round dealt; the score file under the host's user root.
    QWidget* create_window() override;
};

}  // namespace kartuna
