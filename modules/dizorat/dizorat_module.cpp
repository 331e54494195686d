// "⛽ Дизорат": fuel by the norm beside fuel by the receipts.
#include <tronvel/kit/calculator_module.h>
#include <tronvel/kit/calculator_window.h>
#include <tronvel/known_names.h>
#include <tronvel/module_sdk.h>

#include "dizorat_form.h"

class DizoratModule : public tronvel::kit::CalculatorModule {
    Q_OBJECT

public:
    Q_INVOKABLE explicit DizoratModule(QObject* host)
        : CalculatorModule(host, {QString::fromUtf8(tronvel::names::dizorat),
                                  QStringLiteral("Прогноз топлива на маршрут по норме и анализ "
                                                 "фактического расхода по чекам: перерасход или "
                                                 "экономия в литрах и рублях.")}) {}

protected:
    tronvel::kit::CalculatorForm* create_form() override { return new DizoratForm; }
};

class DizoratLibrary : public QObject, public tronvel::ModuleLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TRONVEL_MODULE_LIBRARY_IID)
    Q_INTERFACES(tronvel::ModuleLibrary)

public:
    QList<const QMetaObject*> module_classes() const override {
        return {&DizoratModule::staticMetaObject};
    }
};

#include "dizorat_module.moc"
