/*
 * Gives the calculator base class this module's title and description, and supplies the form it
 * works with.
 */
#include "ordium/ordium_module.h"

#include <tronvel/known_names.h>

#include "ordium/ordium_form.h"

namespace ordium {

OrdiumModule::OrdiumModule(QObject* host)
    : CalculatorModule(host, {QString::fromUtf8(tronvel::names::ordium),
                              QStringLiteral("Анализ маршрута: плотность заказов в процентах, "
                                             "уровень и рекомендации, карта плотности по "
                                             "регионам Урала.")}) {}

tronvel::kit::CalculatorForm* OrdiumModule::create_form() {
    // Created without a parent and not remembered here, so its lifetime is up to the caller.
    return new OrdiumForm;
}

}  // namespace ordium
