// A minimal Тронвел calculator on the module kit: freight cost is mass
// times rate. The kit's window checks the fields, saves through the host,
// re-opens saved records, copies the shell's message and writes the
// workbook; the module brings its calculation and its form.
#include <tronvel/kit/calculator_module.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/kit/params.h>
#include <tronvel/module_sdk.h>

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char* const NAME = "🧪 Пример";

// The calculation: plain numbers in, plain numbers out, no widgets.
double freight_cost(double tonnes, double rate) {
    return tonnes * rate;
}

}  // namespace

class ExampleForm : public tronvel::kit::CalculatorForm {
public:
    ExampleForm() {
        using tronvel::kit::NumberField;
        using tronvel::kit::NumberRule;
        tonnes_ = new NumberField(QStringLiteral("Масса, т"), NumberRule::positive(), 20, this);
        rate_ = new NumberField(QStringLiteral("Тариф, ₽/т"), NumberRule(), 350, this);
        auto* form = new QFormLayout(this);
        form->addRow(tonnes_->name(), tonnes_);
        form->addRow(rate_->name(), rate_);

        total_ = new QLabel(QStringLiteral("—"), results());
        total_->setStyleSheet(
            QStringLiteral("font-size: 16pt; font-weight: bold; color: #1976D2;"));
        auto* shown = new QVBoxLayout(results());
        shown->addWidget(new QLabel(QStringLiteral("Стоимость перевозки:"), results()));
        shown->addWidget(total_);
        shown->addStretch(1);
    }

    // Called only when every field holds a number it accepts.
    tronvel::kit::Calculation calculate() override {
        tonnes = *tonnes_->value();
        rate = *rate_->value();
        total = freight_cost(tonnes, rate);
        calculated = true;
        const QString money = tronvel::kit::format_money(total) + QStringLiteral(" ₽");
        total_->setText(money);
        tronvel::kit::Calculation c;
        c.description =
            QStringLiteral("%1 т по %2 ₽/т")
                .arg(tronvel::kit::format_fixed(tonnes, 1), tronvel::kit::format_money(rate));
        c.result = money;
        c.params = {{"tonnes", tonnes}, {"rate", rate}, {"total", total}};
        return c;
    }

    // The kit has put every field back to its default first.
    void restore(const tronvel::Json& params) override {
        tronvel::kit::restore_number(tonnes_, params, "tonnes");
        tronvel::kit::restore_number(rate_, params, "rate");
    }

    std::optional<tronvel::kit::Report> report() const override {
        if (!calculated) return std::nullopt;
        tronvel::kit::Report r;
        r.title = QString::fromUtf8(NAME);
        r.inputs = {{QStringLiteral("Масса, т"), tonnes},
                    {QStringLiteral("Тариф, ₽/т"), rate}};
        r.columns = QStringList{QStringLiteral("Показатель"), QStringLiteral("Сумма, ₽")};
        r.rows = {{QStringLiteral("Стоимость перевозки"), total}};
        return r;
    }
    QString report_file_stem() const override { return QStringLiteral("example"); }

private:
    tronvel::kit::NumberField* tonnes_;
    tronvel::kit::NumberField* rate_;
    QLabel* total_;
    bool calculated = false;
    double tonnes = 0, rate = 0, total = 0;
};

// The plug-in class: the kit's base gives the members the shell looks for;
// the class needs its own meta-object and constructor.
class ExampleModule : public tronvel::kit::CalculatorModule {
    Q_OBJECT

public:
    Q_INVOKABLE explicit ExampleModule(QObject* host)
        : CalculatorModule(
              host, {QString::fromUtf8(NAME), QStringLiteral("Стоимость перевозки: масса на тариф. "
                                                             "Образец модуля.")}) {}

protected:
    tronvel::kit::CalculatorForm* create_form() override { return new ExampleForm; }
};

// The plug-in's root object, with the metadata of module.json.
TRONVEL_MODULE(ExampleModule, "module.json")

#include "example_module.moc"
