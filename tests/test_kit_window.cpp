// The kit's calculator window over a small form of its own, with the shell's
// history store and message builder behind a host of the test's making.
#include <tronvel/kit/calculator_module.h>
#include <tronvel/kit/calculator_window.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/params.h>
#include <tronvel/kit/report.h>
#include <tronvel/kit/window_module.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <stdexcept>

#include "module_host/module_contract.h"
#include "shell/main_window.h"
#include "store/customer_message.h"
#include "store/history_manager.h"
#include "support/test_support.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using tronvel::Json;
using tronvel::Record;
using tronvel::kit::NumberField;
using tronvel::kit::NumberRule;

namespace {

// Stored as UTF-8 bytes, so it goes through QString::fromUtf8 where Qt wants text and through
// std::string where it is compared with a record's "module".
const char* const NAME = "🧪 Тест";

// Mass × rate × trips, plus an extra sum when it is switched on; refuses to
// compute with no tariff ticked.
class SampleForm : public tronvel::kit::CalculatorForm {
public:
    // Each NumberField gets its label, its rule and its default. A fresh form therefore works out
    // 20 × 350 × 1 = 7000.00, the figure behind every test that clicks without editing.
    SampleForm() {
        tonnes = new NumberField(QStringLiteral("Масса"), NumberRule::positive(), 20, this);
        rate = new NumberField(QStringLiteral("Ставка"), NumberRule(), 350, this);
        trips = new NumberField(QStringLiteral("Рейсы"), NumberRule::whole(1), 1, this);
        use_extra = new QCheckBox(QStringLiteral("Доплата"), this);
        extra = new NumberField(QStringLiteral("Доплата, ₽"), NumberRule(), 0, this);
        tariff = new QCheckBox(QStringLiteral("Тариф"), this);
        cargo = new QLineEdit(this);
        // The tests find the fields by these object names. They are not quite the keys in the
        // saved params: the field "trips" is saved as "trip_count".
        for (auto [w, n] : {std::pair<QWidget*, const char*>{tonnes, "tonnes"},
                            {rate, "rate"},
                            {trips, "trips"},
                            {extra, "extra"},
                            {cargo, "cargo"}})
            w->setObjectName(QLatin1String(n));
        auto* form = new QFormLayout(this);
        form->addRow(QStringLiteral("Масса"), tonnes);
        form->addRow(QStringLiteral("Ставка"), rate);
        form->addRow(QStringLiteral("Рейсы"), trips);
        form->addRow(use_extra, extra);
        form->addRow(tariff);
        form->addRow(QStringLiteral("Груз"), cargo);
        connect(use_extra, &QCheckBox::toggled, extra, &QWidget::setEnabled);
        // Must follow the creation of every field, because it writes to the check boxes, the extra
        // sum and the cargo. Called from a constructor, it runs this class's own override.
        reset_fields();
        // A child of results(), so the label is greyed together with it when the window disables
        // the results after a load that did not fit.
        shown = new QLabel(results());
        shown->setObjectName(QStringLiteral("shown"));
    }

    // An empty list means the form has no objection. The tariff has to be checked here because no
    // single number field can express the rule.
    QStringList form_errors() const override {
        if (!tariff->isChecked()) return {QStringLiteral("Выберите тариф")};
        return {};
    }
    // Dereferences what value() returns without testing it, so the window has to refuse bad
    // entries before calling this. The tests rely on that order when they expect `calculations` to
    // stay 0 after a refused click.
    tronvel::kit::Calculation calculate() override {
        // Counted before anything else, so even a calculation whose result is refused for being
        // infinite leaves a trace, and report() has something to give.
        ++calculations;
        // With 1234.5 tonnes, a rate of 350 and one trip this gives 432075. The extra sum is added
        // once, after the trips are multiplied in, not once per trip.
        total = *tonnes->value() * *rate->value() * *trips->value() +
                (use_extra->isChecked() ? *extra->value() : 0.0);
        shown->setText(QString::number(total, 'f', 2));
        tronvel::kit::Calculation c;
        c.description = QStringLiteral("%1 т").arg(*tonnes->value());
        c.result = QString::number(total, 'f', 2) + QStringLiteral(" ₽");
        // restore() reads the same keys back, so a key renamed here must be renamed there. The
        // trips are cast so that JSON holds an integer, not 1.0. "total" is saved but not
        // restored, as it is worked out again from the other values.
        c.params = {{"tonnes", *tonnes->value()},
                    {"rate", *rate->value()},
                    {"trip_count", static_cast<long long>(*trips->value())},
                    {"use_extra", use_extra->isChecked()},
                    {"extra", *extra->value()},
                    {"tariff", tariff->isChecked()},
                    {"cargo", cargo->text().toStdString()},
                    {"total", total}};
        return c;
    }
    // The base class is called first for the number fields; this override adds only the check
    // boxes and the cargo, which are plain Qt widgets.
    void reset_fields() override {
        CalculatorForm::reset_fields();
        use_extra->setChecked(false);
        // Needed next to the line above: toggled fires only on a change of state, so on a new
        // form, whose box is already clear, the connection would not disable the field.
        extra->setEnabled(false);
        // Ticked by default so that a fresh form has no form error and can be calculated at once.
        tariff->setChecked(true);
        cargo->setText(QStringLiteral("Щебень"));
    }
    // Puts saved params back by the keys calculate() wrote. It does not reset anything itself: a
    // key missing from the record leaves its field as it was found, so defaults must be in place
    // before this runs.
    void restore(const Json& p) override {
        using namespace tronvel::kit;
        restore_number(tonnes, p, "tonnes");
        restore_number(rate, p, "rate");
        restore_number(trips, p, "trip_count");
        restore_flag(use_extra, p, "use_extra");
        restore_number(extra, p, "extra");
        restore_flag(tariff, p, "tariff");
        restore_text(cargo, p, "cargo");
    }
    // Nothing to export until calculate() has run once. After that the report is one row with one
    // column, holding the total of the latest run and not of the fields as they now stand.
    std::optional<tronvel::kit::Report> report() const override {
        if (calculations == 0) return std::nullopt;
        tronvel::kit::Report r;
        r.title = QStringLiteral("Тест");
        r.columns = QStringList{QStringLiteral("Итого")};
        r.rows = {{total}};
        return r;
    }
    // Start of the proposed file name; the export test expects a date and a time after it, as in
    // sample_20260314_153000.xlsx.
    QString report_file_stem() const override { return QStringLiteral("sample"); }

    NumberField* tonnes;
    NumberField* rate;
    NumberField* trips;
    QCheckBox* use_extra;
    NumberField* extra;
    QCheckBox* tariff;
    QLineEdit* cargo;
    QLabel* shown;
    // Lets a test tell a calculation that was refused beforehand (0) from one that ran. report()
    // also reads it.
    int calculations = 0;
    // Kept as a number beside the formatted label, so that the report gets the figure and a test
    // can see it become infinite.
    double total = 0;
};

}  // namespace

// A host as the shell is one: the store and the panel as properties, and
// the shell's own message builder.
class MessageHost : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* history_manager READ store_object)
    Q_PROPERTY(QObject* favorites_widget READ panel_object)
    Q_PROPERTY(QString script_dir MEMBER script_dir)

public:
    // Held by value, so the store lives exactly as long as the host, and a window using it must go
    // first.
    HistoryManager store;
    QString script_dir;
    // Shows how many times the window asked the favourites panel to refresh.
    int refreshes = 0;

    // Invokable so that it can be found by name at run time; PlainHost differs in lacking it. The
    // record is dereferenced at once, so it must not be null.
    Q_INVOKABLE QString customer_message(const tronvel::Record& calculation) const {
        return tronvel::build_customer_message(*calculation);
    }
    // Reached through the favorites_widget property, as the host is its own panel.
    Q_INVOKABLE void refresh() { ++refreshes; }

private:
    // Private, yet readable as a property, since the generated meta-object code belongs to the
    // class. The tests themselves use `store` directly.
    QObject* store_object() { return &store; }
    // The host stands in for the panel too, which is why refresh() can be counted here.
    QObject* panel_object() { return this; }
};

// A host that builds no messages.
class PlainHost : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* history_manager READ store_object)

public:
    // Enough for saving to work, so the test can show that only copying depends on the message
    // builder.
    HistoryManager store;

private:
    QObject* store_object() { return &store; }
};

// The smallest calculator module: a name, a description and a form. The base class supplies the
// rest that the contract test looks for, including the "calculators" menu category.
class SampleModule : public tronvel::kit::CalculatorModule {
    Q_OBJECT

public:
    // Invokable so that QMetaObject::newInstance can build the module from its meta-object with
    // only a host in hand.
    Q_INVOKABLE explicit SampleModule(QObject* host)
        : CalculatorModule(host, {QString::fromUtf8(NAME), QStringLiteral("Проверочный")}) {}

protected:
    // Returns a new form without a parent on each call, so the caller has to take it over.
    tronvel::kit::CalculatorForm* create_form() override { return new SampleForm; }
};

// A game-like module: its window fails to open the first time.
class FlakyWindowModule : public tronvel::kit::WindowModule {
    Q_OBJECT

public:
    // Names its menu category itself, whereas SampleModule passes none.
    Q_INVOKABLE explicit FlakyWindowModule(QObject* host)
        : WindowModule(host, {QStringLiteral("🧪 Окно"), QStringLiteral("Проверочное"),
                              QStringLiteral("games")}) {}
    // Raised before it is compared, so the first call throws and the later ones succeed.
    int tries = 0;

protected:
    // Throwing on the first try covers both halves of the test: the failure must not escape run(),
    // and it must not keep a second run() from opening the window.
    QWidget* create_window() override {
        if (++tries == 1) throw std::runtime_error("no window");
        auto* w = new QWidget;
        // With this attribute Qt deletes a widget once it is closed. The test still expects the
        // same window back after close(), so the module has to deal with it.
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    }
};

namespace {

// The order of the members matters. They are built from the top, so the home directory exists
// before the store and the host before the window, and they are destroyed from the bottom, so the
// window goes while its host is still there. The form is a bare pointer with no delete: its fields
// are found as the window's descendants, so the window's object tree owns it.
struct Fixture {
    test_support::TempHome home;
    MessageHost host;
    SampleForm* form = new SampleForm;
    tronvel::kit::CalculatorWindow window{&host, QString::fromUtf8(NAME), form};

    // Searches the whole window, so the form's own fields are found as well as the window's
    // buttons and labels. A wrong name or type gives null, which the callers dereference at once.
    template <typename T = QPushButton>
    T* child(const char* name) {
        return window.findChild<T*>(QLatin1String(name));
    }
    // Returns when the button's handler has finished, so results can be checked on the next line.
    // On a disabled button click() does nothing.
    void click(const char* name) { child(name)->click(); }
    const tronvel::RecordList& history() const { return host.store.get_all_history(); }
    QString status() { return child<QLabel>("status_label")->text(); }
};

}  // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills a table for the slot it is
// named after, which then runs once per row. State is built anew inside each test; the clipboard
// is the exception, so the tests that look at it first put a known text there.
class TestKitWindow : public QObject {
    Q_OBJECT

private slots:
    void window_shape();
    void calculate_saves_without_a_box();
    void favourite_saves_and_refreshes_panel();
    void equal_calculation_keeps_the_stores_record();
    void unwritten_save_is_not_called_saved_data();
    void unwritten_save_is_not_called_saved();
    void bad_entry_blocks_saving_data();
    void bad_entry_blocks_saving();
    void disabled_field_does_not_count();
    void form_error_blocks_saving();
    void non_finite_result_is_not_saved();
    void load_restores_fields_data();
    void load_restores_fields();
    void load_survives_odd_records_data();
    void load_survives_odd_records();
    void load_marks_what_does_not_fit_data();
    void load_marks_what_does_not_fit();
    void copy_before_saving_asks_to_calculate();
    void copy_puts_the_shells_message();
    void copy_after_reopen_sends_the_reopened_record();
    void stale_figures_are_never_sent();
    void ctrl_c_copies_unless_text_is_selected();
    void host_builder_is_probed();
    void export_writes_through_the_dialog_data();
    void export_writes_through_the_dialog();
    void module_class_meets_the_contract();
    void window_module_contains_failures_and_restores_its_window();
};

void TestKitWindow::window_shape() {
    Fixture f;
    // Set before the window below is made. The fixture's own window was built while the host had
    // no icon, so it cannot serve for this check.
    f.host.setWindowIcon(QIcon(QPixmap(16, 16)));
    tronvel::kit::CalculatorWindow window(&f.host, QStringLiteral("🚛 Вельтран"), new SampleForm);
    QCOMPARE(window.windowTitle(), QStringLiteral("🚛 Вельтран"));
    // Icons have no comparison of their own; copies of one icon share a cache key, so equal keys
    // mean the host's icon was taken.
    QCOMPARE(window.windowIcon().cacheKey(), f.host.windowIcon().cacheKey());
    QStringList buttons;
    // Read in the order of this list, so the comparison checks the captions and not the buttons'
    // places in the layout.
    for (const char* name : {"calculate_button", "favorite_button", "copy_button", "export_button"})
        buttons << window.findChild<QPushButton*>(QLatin1String(name))->text();
    QCOMPARE(buttons, (QStringList{"🧮 Рассчитать", "⭐ В избранное",
                                   "📋 Копировать в Max", "📊 Экспорт в Excel"}));
    QPushButton* export_button = window.findChild<QPushButton*>("export_button");
    QCOMPARE(export_button->isEnabled(), tronvel::kit::report_writer_available());
    if (!tronvel::kit::report_writer_available())
        QVERIFY(export_button->toolTip().startsWith("Установите libxlsxwriter"));
    // The window is not shown in this test, so isVisible() would be false whatever the label's
    // state. isVisibleTo() asks whether the label would appear along with the window.
    QVERIFY(!window.findChild<QLabel*>("errors_label")->isVisibleTo(&window));
}

void TestKitWindow::calculate_saves_without_a_box() {
    Fixture f;
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    // Typed with a space between the thousands and a decimal comma. It must be read as 1234.5,
    // which the saved param and the total 1234.5 × 350 = 432075.00 confirm.
    f.form->tonnes->setText(QStringLiteral("1 234,5"));
    f.click("calculate_button");
    QTest::qWait(50);  // room for a box, were one to come up
    QVERIFY(!box.seen);

    QCOMPARE(int(f.history().size()), 1);
    const Record& saved = f.history().front();
    // The window must point at the record the store holds, since copying works from last_saved().
    QCOMPARE(f.window.last_saved(), saved);
    QCOMPARE(saved->value("module", ""), std::string(NAME));
    QCOMPARE((*saved)["params"]["tonnes"].get<double>(), 1234.5);
    QVERIFY((*saved)["params"]["trip_count"].is_number_integer());
    QCOMPARE(f.form->shown->text(), QStringLiteral("432075.00"));
    QVERIFY(f.status().startsWith(QStringLiteral("✅ Сохранено в историю · ")));
    QVERIFY(f.status().endsWith(QString::fromStdString(saved->value("date", ""))));
    // The calculate button leaves favourites alone, so the panel has no reason to refresh either.
    QVERIFY(f.host.store.get_favorites().empty());
    QCOMPARE(f.host.refreshes, 0);

    // Figures shown for fields since changed are said to be out of date.
    f.form->cargo->setText(QStringLiteral("Песок"));
    // The cargo plays no part in the total, yet it is saved with the calculation, so changing it
    // makes the figures out of date like any other field.
    QCOMPARE(
        f.status(),
        QStringLiteral(
            "✏️ Данные изменены: нажмите «🧮 Рассчитать»"));
    f.click("calculate_button");
    QVERIFY(f.status().startsWith(QStringLiteral("✅")));
}

void TestKitWindow::favourite_saves_and_refreshes_panel() {
    Fixture f;
    // No calculation comes first: this one click has to calculate, save to history, mark the
    // favourite and refresh the panel exactly once.
    f.click("favorite_button");
    QCOMPARE(int(f.history().size()), 1);
    QCOMPARE(int(f.host.store.get_favorites().size()), 1);
    QCOMPARE(f.host.store.get_favorites().front(), f.history().front());
    QCOMPARE(f.host.refreshes, 1);
    QVERIFY(f.status().startsWith(QStringLiteral("⭐ Сохранено в историю и избранное")));
}

// The store drops a calculation equal to its newest; the window must then
// point at the record the store kept, which has the id and date.
void TestKitWindow::equal_calculation_keeps_the_stores_record() {
    Fixture f;
    f.click("calculate_button");
    // Taken before the second click, so that the later comparisons are with the record as it was
    // first stored.
    const Record first = f.history().front();
    f.click("calculate_button");
    QCOMPARE(int(f.history().size()), 1);
    QCOMPARE(f.window.last_saved(), first);
    // The third equal calculation. The favourite must be the first record and not a new copy of
    // it, or history and favourites would hold two ids for one calculation.
    f.click("favorite_button");
    QCOMPARE(int(f.host.store.get_favorites().size()), 1);
    QCOMPARE(f.host.store.get_favorites().front(), first);
}

// Files that cannot be written: the window itself says that nothing reached
// the disk, not only the shell's status bar behind it.
void TestKitWindow::unwritten_save_is_not_called_saved_data() {
    // Each row pairs a file with the button whose click has to write it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("button");
    QTest::newRow("history") << "recent_calculations.json"
                             << "calculate_button";
    // Only the favourites file is blocked in this row. The history can still be written, but the
    // status must report the failure all the same.
    QTest::newRow("favourites") << "favorites.json"
                                << "favorite_button";
}

void TestKitWindow::unwritten_save_is_not_called_saved() {
#ifndef Q_OS_UNIX
    QSKIP("needs a pipe in place of the file");
#else
    QFETCH(QString, file);
    QFETCH(QString, button);
    Fixture f;
    // The store writes nothing over a pipe.
    const QString path = QDir(f.home.data()).filePath(file);
    // Made after the fixture, whose home directory gives the path. mkfifo returns 0 on success, so
    // a failure here stops the test before it can pass for the wrong reason.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    f.click(button.toLatin1().constData());
    QVERIFY2(f.status().startsWith(QStringLiteral("❌ Рассчитано, но не сохранено на диск: ")),
             qPrintable(f.status()));
    // The search is case-sensitive: the failure text holds "сохранено" in small letters and does
    // not match, while the success text "Сохранено в историю" would.
    QVERIFY(!f.status().contains(QStringLiteral("Сохранено")));
    // Pictures are taken only when the variable names a directory. The row's tag goes into the
    // file name, as in kit_not_saved_history.png, so the rows do not overwrite each other.
    const QString out = qEnvironmentVariable("TRONVEL_SCREENSHOT_DIR");
    if (!out.isEmpty()) {
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(f.window.grab().save(QDir(out).filePath(
            QStringLiteral("kit_not_saved_") + QString::fromLatin1(QTest::currentDataTag()) +
            QStringLiteral(".png"))));
    }
    // Kept in memory: the lists show it and it can be copied.
    QCOMPARE(f.window.last_saved(), f.history().front());
    // With the pipe gone the same click must succeed, although the fields are unchanged and the
    // calculation equals the one already in memory.
    QVERIFY(QFile::remove(path));
    f.click(button.toLatin1().constData());
    QVERIFY2(!f.status().startsWith(QStringLiteral("❌")), qPrintable(f.status()));
#endif
}

// Three fields with three kinds of bad entry give nine rows, each with the reason the user should
// read.
void TestKitWindow::bad_entry_blocks_saving_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("reason");
    for (const char* field : {"tonnes", "rate", "trips"}) {
        QTest::addRow("%s text", field) << field << "двадцать"
                                        << "не число";
        // -5 breaks all three rules but for different reasons: trips are whole numbers from 1, the
        // mass must be above 0 and the rate may be 0. QByteArray makes == compare the text and not
        // the pointers.
        QTest::addRow("%s negative", field)
            << field << "-5"
            << (QByteArray(field) == "trips"    ? "допустимо от 1"
                : QByteArray(field) == "tonnes" ? "допустимо больше 0"
                                                : "допустимо от 0");
        QTest::addRow("%s empty", field) << field << ""
                                         << "введите число";
    }
}

void TestKitWindow::bad_entry_blocks_saving() {
    QFETCH(QString, field);
    QFETCH(QString, entry);
    QFETCH(QString, reason);
    Fixture f;
    auto* edit = f.child<NumberField>(field.toLatin1().constData());
    edit->setText(entry);
    QVERIFY(edit->styleSheet().contains("#dc3545"));
    // The tooltip starts a sentence, so its first letter is a capital: "не число" becomes "Не
    // число". The label below puts the field's name in front and keeps the small letter.
    QVERIFY(edit->toolTip().contains(reason.left(1).toUpper() + reason.mid(1)));
    auto* errors = f.child<QLabel>("errors_label");
    QVERIFY(errors->isVisibleTo(&f.window));
    QVERIFY2(errors->text().contains(edit->name() + ": " + reason), qPrintable(errors->text()));

    // Both buttons that save must refuse, so both are clicked before the store is checked.
    f.click("calculate_button");
    f.click("favorite_button");
    QVERIFY(f.history().empty());
    QVERIFY(f.host.store.get_favorites().empty());
    // The form's calculate() must not have been reached, as it dereferences the fields' values.
    QCOMPARE(f.form->calculations, 0);
    QVERIFY(!f.window.last_saved());
    QVERIFY(f.status().startsWith(QStringLiteral("❌")));

    // 2 satisfies all three rules, so the same repair works in every row. The error label must go
    // as soon as the text changes, before any click.
    edit->setText(QStringLiteral("2"));
    QVERIFY(!errors->isVisibleTo(&f.window));
    f.click("calculate_button");
    QCOMPARE(int(f.history().size()), 1);
}

void TestKitWindow::disabled_field_does_not_count() {
    Fixture f;
    // The extra sum is disabled while its box is clear, so a text that is no number must raise no
    // error and must not stop the saving.
    f.form->extra->setText(QStringLiteral("много"));
    QVERIFY(!f.child<QLabel>("errors_label")->isVisibleTo(&f.window));
    f.click("calculate_button");
    QCOMPARE(int(f.history().size()), 1);

    f.form->use_extra->setChecked(true);  // the wrong field counts again
    QVERIFY(
        f.child<QLabel>("errors_label")->text().contains(QStringLiteral("Доплата, ₽")));
    // Makes the next calculation differ from the stored one. Without this the store would drop an
    // equal calculation, and a history of one would not show that the click was refused.
    f.form->rate->setText(QStringLiteral("400"));
    f.click("calculate_button");
    QCOMPARE(int(f.history().size()), 1);
}

void TestKitWindow::form_error_blocks_saving() {
    Fixture f;
    // The error appears on the toggle itself, without a click on the calculate button.
    f.form->tariff->setChecked(false);
    QVERIFY(f.child<QLabel>("errors_label")->text().contains(QStringLiteral("Выберите тариф")));
    f.click("calculate_button");
    QVERIFY(f.history().empty());
    f.form->tariff->setChecked(true);
    QVERIFY(!f.child<QLabel>("errors_label")->isVisibleTo(&f.window));
}

// Values far beyond any load overflow the total to infinity: nothing is
// saved (it once reached history as "inf ₽") and the window says why.
void TestKitWindow::non_finite_result_is_not_saved() {
    Fixture f;
    // 1 followed by 300 zeros is 1e300, which a double can hold, so each field accepts it. Only
    // the product, 1e600, passes the limit of about 1.8e308.
    const QString huge = QStringLiteral("1") + QString(300, '0');
    f.form->tonnes->setText(huge);
    f.form->rate->setText(huge);
    f.click("calculate_button");
    // Shows that the calculation did run and that it was the result, not the entries, that was
    // refused.
    QVERIFY(std::isinf(f.form->total));
    QVERIFY(f.history().empty());
    QVERIFY2(f.status().startsWith(QStringLiteral("❌ Не сохранено")), qPrintable(f.status()));
    // One huge value is not enough to be refused: 1e300 × 350 = 3.5e302 is still finite and is
    // saved.
    f.form->rate->setText(QStringLiteral("350"));
    f.click("calculate_button");
    QCOMPARE(f.history().size(), size_t(1));
}

void TestKitWindow::load_restores_fields_data() {
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<QStringList>("expected");  // tonnes, rate, trips, extra, cargo
    QTest::addColumn<bool>("use_extra");
    QTest::addColumn<bool>("restored");  // else marked and not worked out
    QTest::newRow("every key")
        << QByteArray(R"({"tonnes": 12.5, "rate": 400, "trip_count": 3, "use_extra": true,
                          "extra": 1500.0, "tariff": true, "cargo": "Песок"})")
        << QStringList{"12,5", "400", "3", "1500", "Песок"} << true << true;
    // A null counts as a missing key: the mass goes back to 20 and the record still counts as
    // restored.
    QTest::newRow("missing keys stay at defaults")
        << QByteArray(R"({"rate": 500, "tonnes": null})")
        << QStringList{"20", "500", "1", "0", "Щебень"} << false << true;
    // Any value is a flag, as the shell's message reads it: 0 is not set.
    // A number the field refuses is shown as it was saved.
    QTest::newRow("wrong kinds stay at defaults")
        << QByteArray(R"({"tonnes": "12 т", "rate": null, "trip_count": 2.5, "use_extra": 0,
                          "extra": [1], "cargo": 7})")
        << QStringList{"20", "350", "2,5", "0", "Щебень"} << false << false;
    // A number saved as text is the number, as the shell's message reads it.
    QTest::newRow("numbers as text")
        << QByteArray(R"({"tonnes": "12.5", "trip_count": "3", "extra": " 1500 "})")
        << QStringList{"12,5", "350", "3", "1500", "Щебень"} << false << true;
    // 4.0 is whole in value though JSON stores it as a real, so the trips field takes it and shows
    // "4".
    QTest::newRow("whole real for an integer field")
        << QByteArray(R"({"trip_count": 4.0})") << QStringList{"20", "350", "4", "0", "Щебень"}
        << false << true;
    // This text is only a marker. JSON has no NaN or Infinity, so the test builds the values
    // itself.
    QTest::newRow("not finite") << QByteArray(R"({"tonnes": NaN, "rate": Infinity})")
                                << QStringList{"20", "350", "1", "0", "Щебень"} << false << false;
}

// Fields the user changed go back to their defaults where the record says
// nothing; nothing is saved.
void TestKitWindow::load_restores_fields() {
    QFETCH(QByteArray, params);
    QFETCH(QStringList, expected);
    QFETCH(bool, use_extra);
    QFETCH(bool, restored);
    Fixture f;
    // These three values match neither a default nor a value in the table, so anything left over
    // from before the load would show.
    f.form->tonnes->setText(QStringLiteral("99"));
    f.form->cargo->setText(QStringLiteral("Торф"));
    f.form->trips->setText(QStringLiteral("7"));
    Json p;
    // Json::parse would throw on NaN, so this row's params are made directly from doubles.
    if (params.contains("NaN")) {
        p = {{"tonnes", std::nan("")}, {"rate", std::numeric_limits<double>::infinity()}};
    } else {
        p = Json::parse(params.constData());
    }
    // Made outside the store, so an empty history afterwards shows that loading does not save the
    // record.
    const Record record = tronvel::make_record(
        {{"module", NAME}, {"date", "14.03.2026 15:30"}, {"id", "20260314153000"}, {"params", p}});
    f.window.load_calculation(record);
    QCOMPARE((QStringList{f.form->tonnes->text(), f.form->rate->text(), f.form->trips->text(),
                          f.form->extra->text(), f.form->cargo->text()}),
             expected);
    QCOMPARE(f.form->use_extra->isChecked(), use_extra);
    // The flag must also reach the extra field through toggled, or a restored extra sum could not
    // be edited or counted.
    QCOMPARE(f.form->extra->isEnabled(), use_extra);
    QVERIFY(f.history().empty());
    // One field that did not fit is enough to hold everything back: no calculation, no current
    // record to copy, and a status that names the fields.
    if (!restored) {
        QCOMPARE(f.form->calculations, 0);
        QVERIFY(!f.window.last_saved());
        QVERIFY2(f.status().startsWith(
                     QStringLiteral("⚠️ Не восстановлены поля: ")),
                 qPrintable(f.status()));
        return;
    }
    QCOMPARE(f.form->calculations, 1);        // shown again
    QCOMPARE(f.window.last_saved(), record);  // the calculation on screen
    QCOMPARE(f.status(), QStringLiteral("📂 Открыт сохранённый расчёт от 14.03.2026 15:30"));
}

void TestKitWindow::load_survives_odd_records_data() {
    QTest::addColumn<QByteArray>("record");
    // An empty row stands for a null Record, as the test below turns it into one without parsing.
    QTest::newRow("null record") << QByteArray();
    QTest::newRow("not a map") << QByteArray("[1, 2]");
    QTest::newRow("no params") << QByteArray(R"({"module": "🧪 Тест"})");
    QTest::newRow("params not a map") << QByteArray(R"({"params": "tonnes=5"})");
    // The test tells this row from the others by the "-4" in its text, so no other row may contain
    // that.
    QTest::newRow("negative value") << QByteArray(R"({"params": {"tonnes": -4}})");
}

// Never throws; a value the field refuses is shown marked, not computed.
void TestKitWindow::load_survives_odd_records() {
    QFETCH(QByteArray, record);
    Fixture f;
    // An empty byte array must not reach Json::parse, which would throw on it.
    const Record r =
        record.isEmpty() ? Record() : tronvel::make_record(Json::parse(record.constData()));
    f.window.load_calculation(r);
    QVERIFY(f.history().empty());
    if (record.contains("-4")) {
        // The field shows a true minus sign, U+2212, and not the ASCII hyphen found in the record.
        QCOMPARE(f.form->tonnes->text(), QString::fromUtf8("\u22124"));
        QVERIFY(!f.form->tonnes->is_valid());
        QCOMPARE(f.form->calculations, 0);
        QVERIFY(f.status().startsWith(QStringLiteral("⚠️")));
        QVERIFY(!f.form->results()->isEnabled());  // no figures passed off as the record's
    } else {
        // Records without usable params fall back to the defaults, and those are valid, so the
        // form works out its figures once and leaves them enabled.
        QCOMPARE(f.form->tonnes->text(), QStringLiteral("20"));
        QCOMPARE(f.form->calculations, 1);
        QVERIFY(f.form->results()->isEnabled());
    }
}

void TestKitWindow::load_marks_what_does_not_fit_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("named");  // in the status; empty: all restored
    QTest::newRow("all fits") << QByteArray(R"({"params": {"trip_count": 3, "rate": 100}})")
                              << "trips"
                              << "3"
                              << "";
    // The field shows the number its own way, "2,5", while the status quotes the saved value as
    // JSON writes it, 2.5.
    QTest::newRow("trips 2.5") << QByteArray(R"({"params": {"trip_count": 2.5}})") << "trips"
                               << "2,5"
                               << "Рейсы (сохранено: 2.5)";
    // A text cannot be shown as a number, so the field keeps its default of 350. That value is
    // valid by itself, which is why the status has to name the field.
    QTest::newRow("a text for a number") << QByteArray(R"({"params": {"rate": "много"}})") << "rate"
                                         << "350"
                                         << "Ставка (сохранено: много)";
    // Here the number can be shown, so the field displays it although its rule refuses it.
    QTest::newRow("out of range") << QByteArray(R"({"params": {"tonnes": -4}})") << "tonnes"
                                  << QString::fromUtf8("\u22124") << "Масса (сохранено: -4)";
}

// A field that could not take the saved value is marked and named, and the
// figures are not passed off as the saved calculation's.
void TestKitWindow::load_marks_what_does_not_fit() {
    QFETCH(QByteArray, record);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    QFETCH(QString, named);
    Fixture f;
    const Record r = tronvel::make_record(Json::parse(record.constData()));
    f.window.load_calculation(r);
    auto* edit = f.child<NumberField>(field.toLatin1().constData());
    QCOMPARE(edit->text(), shown);
    if (named.isEmpty()) {
        QVERIFY2(!f.status().contains(QStringLiteral("Не восстановлены")), qPrintable(f.status()));
        QCOMPARE(f.form->calculations, 1);
        // The loaded record itself becomes the current one, so copying would send its message.
        QCOMPARE(f.window.last_saved(), r);
        return;
    }
    QVERIFY2(
        f.status().startsWith(QStringLiteral("⚠️ Не восстановлены поля: ")),
        qPrintable(f.status()));
    QVERIFY2(f.status().contains(named), qPrintable(f.status()));
    // The mark stays on the field as a tooltip, so the user can find it again from the name in the
    // status.
    QVERIFY(edit->toolTip().contains(QStringLiteral("Не восстановлено")));
    QCOMPARE(f.form->calculations, 0);
    QVERIFY(!f.window.last_saved());
    // The next re-open starts clean.
    f.window.load_calculation(tronvel::make_record(Json::parse(R"({"params": {}})")));
    // Both the status and the tooltip must be clear, or a mark from one record would be read as a
    // fault of the next.
    QVERIFY(!f.status().contains(QStringLiteral("Не восстановлены")));
    QVERIFY(!edit->toolTip().contains(QStringLiteral("Не восстановлено")));
}

void TestKitWindow::copy_before_saving_asks_to_calculate() {
    Fixture f;
    QGuiApplication::clipboard()->setText(QStringLiteral("прежнее"));
    // The second pass makes sure that a refused click on the calculate button does not count as a
    // calculation. The bad rate is entered only then, so the first pass sees an untouched form.
    for (const char* step : {"button", "after a refused calculation"}) {
        if (QByteArray(step) != "button") {
            f.form->rate->setText(QStringLiteral("x"));
            f.click("calculate_button");
        }
        test_support::BoxSeen box;
        // Set up before the click, because the click does not return until the box has been
        // answered.
        auto answer = test_support::answer_box(&box);
        f.click("copy_button");
        QVERIFY2(box.seen, step);
        QCOMPARE(box.title, QStringLiteral("Инфо"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(
            box.text,
            QStringLiteral("Сначала выполните расчёт: нажмите «🧮 "
                           "Рассчитать»."));
        // The old text is still there, so the refusal did not clear the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("прежнее"));
    }
}

void TestKitWindow::copy_puts_the_shells_message() {
    Fixture f;
    f.click("calculate_button");
    const Record first = f.window.last_saved();
    // A new rate makes the second calculation differ, so the store keeps both and the test can
    // tell which one is copied.
    f.form->rate->setText(QStringLiteral("500"));
    f.click("favorite_button");
    const Record second = f.window.last_saved();
    QVERIFY(first != second);

    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    f.click("copy_button");
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Готово"));
    QCOMPARE(box.text, QStringLiteral("✅ Сообщение скопировано в буфер обмена\n"
                                      "Откройте Max и вставьте (Ctrl+V)\n\n"
                                      "Отправляется самый дорогой вариант для заказчика."));
    const QString copied = QGuiApplication::clipboard()->text();
    // The message must be the one for the newest calculation, even though it was saved with the
    // favourite button.
    QCOMPARE(copied, tronvel::build_customer_message(*second));
    QVERIFY(copied.contains(QString::fromStdString(second->value("id", ""))));
    QVERIFY(copied.contains(QString::fromStdString(second->value("date", ""))));
}

// A re-opened record is the calculation on screen: copy sends its message,
// not the one this window saved last.
void TestKitWindow::copy_after_reopen_sends_the_reopened_record() {
    Fixture f;
    f.form->rate->setText(QStringLiteral("500"));
    f.click("calculate_button");
    // The older of two saved calculations, so that what the window saved last and what it shows
    // differ after the re-open.
    const Record x = f.window.last_saved();
    f.form->rate->setText(QStringLiteral("700"));
    f.click("calculate_button");
    QVERIFY(f.window.last_saved() != x);

    f.window.load_calculation(x);
    QCOMPARE(f.form->rate->text(), QStringLiteral("500"));
    QCOMPARE(f.window.last_saved(), x);
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    f.click("copy_button");
    QCOMPARE(box.title, QStringLiteral("Готово"));
    QCOMPARE(QGuiApplication::clipboard()->text(), tronvel::build_customer_message(*x));
    QCOMPARE(int(f.history().size()), 2);  // re-opening and copying save nothing
}

// After an edit the figures shown are stale: copy and export ask first and
// never send them; agreeing recalculates and sends the new figures.
void TestKitWindow::stale_figures_are_never_sent() {
    Fixture f;
    f.click("calculate_button");
    const Record saved = f.window.last_saved();
    f.form->rate->setText(QStringLiteral("700"));

    QGuiApplication::clipboard()->setText(QStringLiteral("прежнее"));
    {
        test_support::BoxSeen box;
        // Answering No must stop before anything is copied or recalculated, so both the clipboard
        // and the last record are checked.
        auto answer = test_support::answer_box(&box, QMessageBox::No);
        f.click("copy_button");
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Данные изменены"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("прежнее"));
        QCOMPARE(f.window.last_saved(), saved);
    }
    {
        bool wrote = false;
        // Replaces the real file dialog and notes whether it was asked for. An empty path means
        // the user cancelled.
        f.window.set_save_file_dialog(
            [&](QWidget*, const QString&, const QString&, const QString&) {
                wrote = true;
                return QString();
            });
        test_support::BoxSeen box;
        auto answer = test_support::answer_box(&box, QMessageBox::No);
        f.click("export_button");
        // Without the report writer the export button is disabled, so the click brings up no box
        // and there is nothing to check.
        if (tronvel::kit::report_writer_available()) {
            QCOMPARE(box.title, QStringLiteral("Данные изменены"));
            QVERIFY(!wrote);
        }
    }
    // Agreed: recalculated and saved, then its message copied.
    QStringList titles;
    // One click now brings up two boxes, one after the other, so a repeating timer answers
    // whichever is on top. It fires inside the event loop of the open box.
    QTimer answer_all;
    connect(&answer_all, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Ticks can fall when no box is open, before the first or between the two.
        if (!box) return;
        titles << box->windowTitle();
        // The question has a Yes button and the closing notice only OK, so this accepts either
        // one.
        box->button(box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    answer_all.start(10);
    f.click("copy_button");
    // The order shows that the question came first and the message was copied only after it was
    // agreed to.
    QCOMPARE(titles, (QStringList{QStringLiteral("Данные изменены"), QStringLiteral("Готово")}));
    QVERIFY(f.window.last_saved() != saved);
    // The new record holds the edited rate, so the copied message comes from the recalculation.
    QCOMPARE((*f.window.last_saved())["params"]["rate"].get<double>(), 700.0);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             tronvel::build_customer_message(*f.window.last_saved()));
}

void TestKitWindow::ctrl_c_copies_unless_text_is_selected() {
    Fixture f;
    f.window.show();
    f.window.activateWindow();
    // Focus and shortcuts work only in an active window, so the test waits for that before it
    // sends keys.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.click("calculate_button");

    // The number field is cast so that the list has one element type. The pair covers a kit field
    // and an ordinary line edit.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(f.form->rate), f.form->cargo}) {
        QGuiApplication::clipboard()->setText(QStringLiteral("прежнее"));
        edit->setFocus();
        // With no text selected the field has nothing of its own to copy, so Ctrl+C should send
        // the calculation.
        edit->deselect();
        test_support::BoxSeen box;
        auto answer = test_support::answer_box(&box);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        // Retried while events are processed, since the copy may come after keyClick has returned.
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Готово"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 tronvel::build_customer_message(*f.window.last_saved()));

        // A selection is copied as text, as in any field.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), edit->text());
    }

    // Focus elsewhere: the window's shortcut.
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QGuiApplication::clipboard()->setText(QStringLiteral("прежнее"));
    // A check box has no text to copy, so the key has to reach the shortcut of the window.
    f.form->use_extra->setFocus();
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    QTest::keyClick(f.form->use_extra, Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(box.seen);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             tronvel::build_customer_message(*f.window.last_saved()));
}

void TestKitWindow::host_builder_is_probed() {
    test_support::TempHome home;
    PlainHost host;
    // The builder is looked for before it is used. For a host without one the answer is no, and
    // asking anyway gives an empty optional.
    QVERIFY(!tronvel::host_builds_customer_messages(&host));
    QVERIFY(!tronvel::customer_message(&host, tronvel::make_record()));
    tronvel::kit::CalculatorWindow window(&host, QString::fromUtf8(NAME), new SampleForm);
    // A button that could not do anything is hidden, while calculating and saving go on as usual.
    QVERIFY(window.findChild<QPushButton*>("copy_button")->isHidden());
    window.findChild<QPushButton*>("calculate_button")->click();
    QCOMPARE(int(host.store.get_all_history().size()), 1);  // saving still works

    MessageHost with;
    QVERIFY(tronvel::host_builds_customer_messages(&with));
    // A record with no params is enough here, since only the two ways of building the message are
    // compared.
    const Record r = tronvel::make_record({{"module", "x"}, {"id", "1"}});
    QCOMPARE(tronvel::customer_message(&with, r),
             std::optional<QString>(tronvel::build_customer_message(*r)));
}

void TestKitWindow::export_writes_through_the_dialog_data() {
    QTest::addColumn<QByteArray>("system_locale");
    QTest::newRow("as run") << QByteArray();
    // A locale with digits of its own still proposes a name in 0 to 9.
    QTest::newRow("Arabic locale") << QByteArray("ar_EG.UTF-8");
}

void TestKitWindow::export_writes_through_the_dialog() {
    QFETCH(QByteArray, system_locale);
    TEST_SUPPORT_UNDER_SYSTEM_LOCALE(system_locale);
    if (!tronvel::kit::report_writer_available()) QSKIP("built without libxlsxwriter");
    Fixture f;
    QTemporaryDir out;
    f.host.script_dir = out.path();
    // The dialog should start in this folder, which is made beforehand under the host's
    // script_dir.
    QDir(out.path()).mkpath(QStringLiteral("exports"));
    QString proposed;
    QString answer_path;
    // Captures by reference, so setting answer_path later changes the answer without replacing the
    // dialog again. While it is empty the dialog counts as cancelled.
    f.window.set_save_file_dialog([&](QWidget*, const QString&, const QString& p, const QString&) {
        proposed = p;
        return answer_path;
    });
    {
        test_support::BoxSeen box;
        auto answer = test_support::answer_box(&box);
        f.click("export_button");
        QVERIFY(box.seen);
        QCOMPARE(box.title, QStringLiteral("Инфо"));
        QVERIFY(proposed.isEmpty());  // not asked before a calculation
    }
    f.click("calculate_button");
    // The name is proposed even though the export is then cancelled, so it can be checked without
    // a file being written.
    f.click("export_button");  // cancelled: empty answer
    QVERIFY(QFileInfo(proposed).path() == out.path() + QStringLiteral("/exports"));
    QVERIFY2(QRegularExpression(QStringLiteral("^sample_[0-9]{8}_[0-9]{6}\\.xlsx$"))
                 .match(QFileInfo(proposed).fileName())
                 .hasMatch(),
             qPrintable(proposed));
    // Cancelling must leave no empty or partial file behind.
    QVERIFY(QDir(out.path() + QStringLiteral("/exports")).isEmpty());

    answer_path = out.path() + QStringLiteral("/отчёт");  // no suffix given
    test_support::BoxSeen box;
    auto answer = test_support::answer_box(&box);
    f.click("export_button");
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Готово"));
    // The suffix is added for the user: the answer ends in "отчёт" and the file must be
    // "отчёт.xlsx", with something in it.
    QVERIFY(QFileInfo(answer_path + QStringLiteral(".xlsx")).size() > 0);
    QCOMPARE(int(f.history().size()), 1);  // exporting saves nothing
}

void TestKitWindow::module_class_meets_the_contract() {
    Fixture f;
    const QMetaObject* meta = &SampleModule::staticMetaObject;
    // Built by way of the meta-object and not with new. newInstance gives null when no invokable
    // constructor takes these arguments, hence the check that follows.
    std::unique_ptr<QObject> module(meta->newInstance(Q_ARG(QObject*, &f.host)));
    QVERIFY(module);
    QCOMPARE(tronvel::contract::display_name(module.get()), QString::fromUtf8(NAME));
    QCOMPARE(tronvel::contract::description(module.get()), QStringLiteral("Проверочный"));
    QCOMPARE(tronvel::contract::menu_category(module.get()), QStringLiteral("calculators"));
    // Building the module must not build its window; that waits for run().
    QVERIFY(!tronvel::contract::widget_property(module.get(), "window"));
    QVERIFY(!tronvel::contract::widget_property(module.get(), "widget"));

    QVERIFY(tronvel::contract::call(module.get(), "run"));
    QWidget* window = tronvel::contract::widget_property(module.get(), "window");
    QWidget* widget = tronvel::contract::widget_property(module.get(), "widget");
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QString::fromUtf8(NAME));
    QVERIFY(tronvel::contract::offers_load_calculation(widget));
    // The record has params and nothing else, so loading must not depend on a module name, an id
    // or a date.
    QVERIFY(tronvel::contract::call_load_calculation(
        widget, tronvel::make_record({{"params", {{"rate", 999}}}})));
    QCOMPARE(widget->findChild<QLineEdit*>("rate")->text(), QStringLiteral("999"));

    window->close();
    QVERIFY(tronvel::contract::call(module.get(), "run"));  // the same window again
    QCOMPARE(tronvel::contract::widget_property(module.get(), "window"), window);
    // A QPointer turns null when its object is deleted, so it can show that the window goes
    // together with its module.
    QPointer<QWidget> alive(window);
    module.reset();
    QVERIFY(!alive);
}

void TestKitWindow::window_module_contains_failures_and_restores_its_window() {
    PlainHost host;
    std::unique_ptr<QObject> module(
        FlakyWindowModule::staticMetaObject.newInstance(Q_ARG(QObject*, &host)));
    QVERIFY(module);
    QCOMPARE(tronvel::contract::menu_category(module.get()), QStringLiteral("games"));
    // The call counts as made although create_window() threw inside it, and no window is offered
    // afterwards.
    QVERIFY(tronvel::contract::call(module.get(), "run"));  // the throw stays inside
    QVERIFY(!tronvel::contract::widget_property(module.get(), "window"));

    QVERIFY(tronvel::contract::call(module.get(), "run"));
    // Guarded, because the widget asks to be deleted on close and a bare pointer would not tell.
    QPointer<QWidget> window = tronvel::contract::widget_property(module.get(), "window");
    QVERIFY(window && window->isVisible());
    // Closing hides the module's window rather than deleting it under the module.
    window->close();
    QVERIFY(window);
    window->showMinimized();
    // run() has to bring back the window it has, un-minimised, and not make a third try at
    // creating one.
    QVERIFY(tronvel::contract::call(module.get(), "run"));
    QCOMPARE(tronvel::contract::widget_property(module.get(), "window"), window.data());
    QVERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
}

// Starts a QApplication and runs the class above. The .moc include after it is needed because the
// Q_OBJECT classes are declared in this source file and not in a header.
QTEST_MAIN(TestKitWindow)
#include "test_kit_window.moc"
