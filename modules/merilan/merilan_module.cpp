// "📦 Мерилан": volume ↔ mass of bulk cargo by its density.
#include <tronvel/kit/calculator_module.h>
#include <tronvel/kit/calculator_window.h>
#include <tronvel/known_names.h>
#include <tronvel/module_sdk.h>

#include <QDir>

#include "merilan_form.h"

// Supplies the module's name, description and form; its one decision is where the history is kept.
class MerilanModule : public tronvel::kit::CalculatorModule {
    Q_OBJECT

public:
    // Q_INVOKABLE lets the constructor be called through the Qt meta-object.
    Q_INVOKABLE explicit MerilanModule(QObject* host)
        : CalculatorModule(host, {QString::fromUtf8(tronvel::names::merilan),
                                  QStringLiteral("Пересчёт объёма сыпучих грузов в массу по "
                                                 "плотности и обратно: справочник 18 материалов, "
                                                 "ручной ввод плотности, история 10 расчётов.")}) {}

protected:
    tronvel::kit::CalculatorForm* create_form() override {
        // With no host or no script_dir the path stays empty and the history lives in memory only.
        // A script_dir of "/opt/app" gives "/opt/app/data/merilan_history.json";
        // ConversionLog::save() creates the data folder when needed.
        const QString root = host() ? host()->property("script_dir").toString() : QString();
        const QString log = root.isEmpty()
                                ? QString()
                                : QDir(root).filePath(QStringLiteral("data/merilan_history.json"));
        return new MerilanForm(log);
    }
};

TRONVEL_MODULE(MerilanModule, "module.json")

#include "merilan_module.moc"
