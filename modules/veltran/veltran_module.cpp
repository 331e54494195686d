// "🚛 Вельтран": the cost and profit of a haul, three tariffs side by side.
#include <tronvel/kit/calculator_module.h>
#include <tronvel/known_names.h>
#include <tronvel/module_sdk.h>

#include "veltran_form.h"

// Q_OBJECT in a .cpp file needs the .moc include at the end, or the class has no meta-object code.
class VeltranModule : public tronvel::kit::CalculatorModule {
    Q_OBJECT

public:
    // Q_INVOKABLE lets a loader construct the class through QMetaObject::newInstance with a
    // QObject* argument.
    Q_INVOKABLE explicit VeltranModule(QObject* host)
        : CalculatorModule(host, {QString::fromUtf8(tronvel::names::veltran),
                                  QStringLiteral("Стоимость и прибыль рейса: три тарифа "
                                                 "сразу, база и обратные рейсы, топливо, "
                                                 "две схемы зарплаты водителя, суточные.")}) {}

protected:
    // Each call builds a new form without a parent.
    tronvel::kit::CalculatorForm* create_form() override { return new veltran::VeltranForm; }
};

TRONVEL_MODULE(VeltranModule, "module.json")

#include "veltran_module.moc"
