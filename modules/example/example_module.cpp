// A minimal Тронвел module: a freight-cost calculator that saves each
// calculation through the host's history store and takes a saved one back.
#include <tronvel/module_sdk.h>

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const char* const NAME = "🧪 Пример";

}  // namespace

// The calculator's form; load_calculation is how the shell re-opens a record.
class ExamplePanel : public QWidget {
    Q_OBJECT

public:
    // The host is only kept as a pointer for later lookups in save(); it is not the panel's parent
    // and is not owned. Both buttons run the same save() and differ just in the favourite flag.
    ExamplePanel(QObject* host, QWidget* parent) : QWidget(parent), host_(host) {
        auto* form = new QFormLayout;
        tonnes_ = new QDoubleSpinBox(this);
        tonnes_->setRange(0, 1000);
        tonnes_->setValue(20);
        rate_ = new QDoubleSpinBox(this);
        rate_->setRange(0, 100000);
        rate_->setValue(350);
        form->addRow(QStringLiteral("Масса, т"), tonnes_);
        form->addRow(QStringLiteral("Тариф, ₽/т"), rate_);

        result_ = new QLabel(this);
        auto* calculate = new QPushButton(QStringLiteral("🧮 Рассчитать"), this);
        auto* favourite = new QPushButton(QStringLiteral("⭐ В избранное"), this);
        connect(calculate, &QPushButton::clicked, this, [this] { save(false); });
        connect(favourite, &QPushButton::clicked, this, [this] { save(true); });

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(calculate);
        buttons->addWidget(favourite);
        // Constructed on `this`, the layout is installed on the panel, and the nested form and
        // button layouts become its children.
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(result_);
        layout->addLayout(buttons);
    }

    // The shell hands back a record this module saved earlier.
    Q_INVOKABLE void load_calculation(const tronvel::Record& record) {
        // Either a null record or one without "params" leaves the fields as they are.
        if (!record || !record->contains("params")) return;
        const tronvel::Json& params = (*record)["params"];
        // A missing key falls back to 0, and the spin box clamps the number to its range, so a
        // stored mass of 1500 t would show as 1000. The result text is taken from the record and
        // not worked out again.
        tonnes_->setValue(params.value("tonnes", 0.0));
        rate_->setValue(params.value("rate", 0.0));
        result_->setText(QString::fromStdString(record->value("result", std::string())));
    }

private:
    // Calculates, shows and then stores. The label is set before the store is looked up, so the
    // user sees a result even when nothing can be saved.
    void save(bool favourite) {
        const double tonnes = tonnes_->value();
        const double rate = rate_->value();
        const double total = tonnes * rate;
        // Fixed notation with two decimals: 20 t at 350 gives "7000.00 ₽".
        const QString result = QStringLiteral("%1 ₽").arg(total, 0, 'f', 2);
        result_->setText(result);

        // load_calculation() reads "params" with its "tonnes" and "rate", and "result", so these
        // keys have to stay the same in both places.
        tronvel::Record record = tronvel::make_record({
            {"module", NAME},
            {"description",
             QStringLiteral("%1 т по %2 ₽/т").arg(tonnes).arg(rate).toStdString()},
            {"result", result.toStdString()},
            {"params", {{"tonnes", tonnes}, {"rate", rate}, {"total", total}}},
        });
        tronvel::HistoryStore* store = tronvel::history_store(host_);
        if (!store) return;  // a host without a store: nothing to save into
        store->add_to_history(record);
        // A favourite goes into the history as well, and the host's favourites are refreshed only
        // after the record has been added.
        if (favourite) {
            store->add_to_favorites(record);
            tronvel::refresh_favorites(host_);
        }
    }

    QObject* host_;
    QDoubleSpinBox* tonnes_;
    QDoubleSpinBox* rate_;
    QLabel* result_;
};

class ExampleModule : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString display_name READ display_name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString menu_category READ menu_category CONSTANT)
    Q_PROPERTY(QWidget* window READ window)
    Q_PROPERTY(QWidget* widget READ widget)

public:
    // Invokable, because the library below exports only the meta-object and the module has to be
    // constructed through it.
    Q_INVOKABLE explicit ExampleModule(QObject* host) : host_(host) {}
    // The window has no parent, so the module deletes it, and the panel goes with it as its child.
    // If the window is already gone, the QPointer is null and the delete does nothing.
    ~ExampleModule() override { delete window_.data(); }

    QString display_name() const { return QString::fromUtf8(NAME); }
    QString description() const {
        return QStringLiteral("Стоимость перевозки: масса на тариф. Образец модуля.");
    }
    QString menu_category() const { return QStringLiteral("calculators"); }
    // Null until run() has built the window, and so is widget().
    QWidget* window() const { return window_; }
    QWidget* widget() const { return panel_; }

    Q_INVOKABLE void run() {
        // Built on the first run and reused afterwards, which keeps the entered numbers. Had the
        // window been destroyed meanwhile, the QPointer would be null and both window and panel
        // would be made anew.
        if (!window_) {
            window_ = new QWidget;
            window_->setWindowTitle(display_name());
            panel_ = new ExamplePanel(host_, window_);
            auto* layout = new QVBoxLayout(window_);
            layout->addWidget(panel_);
        }
        window_->show();
        window_->raise();
    }

private:
    QObject* host_;
    QPointer<QWidget> window_;
    QPointer<ExamplePanel> panel_;
};

class ExampleLibrary : public QObject, public tronvel::ModuleLibrary {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TRONVEL_MODULE_LIBRARY_IID)
    Q_INTERFACES(tronvel::ModuleLibrary)

public:
    // Hands out class descriptions, not instances; creating a module is left to the caller.
    QList<const QMetaObject*> module_classes() const override {
        return {&ExampleModule::staticMetaObject};
    }
};

#include "example_module.moc"
