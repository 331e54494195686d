// "⛽ Дизорат": fuel by the norm beside fuel by the receipts.
#include <tronvel/kit/calculator_module.h>
#include <tronvel/kit/calculator_window.h>
#include <tronvel/known_names.h>
#include <tronvel/module_sdk.h>

#include "dizorat_form.h"

class DizoratModule : public tronvel::kit::CalculatorModule {
    Q_OBJECT

public:
    // Invokable, so that the module can be constructed through its meta-object. The name and
    // description go to the base class.
    Q_INVOKABLE explicit DizoratModule(QObject* host)
        : CalculatorModule(host, {QString::fromUtf8(tronvel::names::dizorat),
                                  QStringLiteral("Прогноз топлива на маршрут по норме и анализ "
                                                 "фактического расхода по чекам: перерасход или "
                                                 "экономия в литрах и рублях.")}) {}

protected:
    // Each call makes a new form with no parent, so ownership passes to whoever receives the
    // pointer.
    tronvel::kit::CalculatorForm* create_form() override { return new DizoratForm; }
};

TRONVEL_MODULE(DizoratModule, "module.json")

#include "dizorat_module.moc"
