// "📊 Ордиум": the plug-in class the shell constructs.
#pragma once

#include <tronvel/kit/calculator_module.h>

namespace ordium {

class OrdiumModule : public tronvel::kit::CalculatorModule {
    Q_OBJECT

public:
    Q_INVOKABLE explicit OrdiumModule(QObject* host);

protected:
    tronvel::kit::CalculatorForm* create_form() override;
};

}  // namespace ordium
