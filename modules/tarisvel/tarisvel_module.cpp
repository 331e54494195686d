// "🛣️ Тарисвел": four ways to price a haul, side by side.
#include <tronvel/kit/calculator_module.h>
#include <tronvel/kit/calculator_window.h>
#include <tronvel/known_names.h>
#include <tronvel/module_sdk.h>

#include "tarisvel_form.h"

// Q_OBJECT in a .cpp file is why the .moc include has to close this one.
class TarisvelModule : public tronvel::kit::CalculatorModule {
    Q_OBJECT

public:
    // Q_INVOKABLE lets Qt's meta-object system call this constructor, so a module can be created
    // without naming its class.
    Q_INVOKABLE explicit TarisvelModule(QObject* host)
        : CalculatorModule(host,
                           {QString::fromUtf8(tronvel::names::tarisvel),
                            QStringLiteral("Сравнение четырёх тарифов: за тонну, за тонно-км, "
                                           "почасовой и за километр — от самого дешёвого к "
                                           "самому дорогому, с рекомендацией.")}) {}

protected:
    // Made without a parent, so the caller has to take the form over.
    tronvel::kit::CalculatorForm* create_form() override { return new TarisvelForm; }
};

TRONVEL_MODULE(TarisvelModule, "module.json")

#include "tarisvel_module.moc"
