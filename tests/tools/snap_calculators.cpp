// Opens four calculators' windows with a computed result and saves
// each as a PNG: snap_calculators <folder>
#include <tronvel/kit/calculator_window.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/report.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>

#include "dizorat_form.h"
#include "merilan_form.h"
#include "tarisvel_form.h"
#include "veltran_form.h"

namespace {

// Finds the fields by accessible name anywhere below the form and sets the text on each one that
// matches: number fields first, then line edits. A name that matches nothing changes nothing and
// gives no message, so the names here must follow the form's labels letter for letter.
void set_field(QWidget* form, const QString& name, const QString& text) {
    for (auto* f : form->findChildren<tronvel::kit::NumberField*>())
        if (f->accessibleName() == name) f->setText(text);
    for (auto* e : form->findChildren<QLineEdit*>())
        if (e->accessibleName() == name) e->setText(text);
}

// Fill the fields before calling this, as calculate() works on what the form holds at that moment.
// The events are processed after it so that pending layout and repaint work is done before the
// picture is taken. The .png ending of the path selects the format.
void snap(tronvel::kit::CalculatorWindow& w, const QString& path) {
    w.show();
    w.calculate();
    QApplication::processEvents();
    w.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before the first widget is made.
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Creates missing parent folders as well; saving a picture does not create them.
    QDir().mkpath(out);

    tronvel::kit::CalculatorWindow merilan(nullptr, QStringLiteral("📦 Мерилан"),
                                           new MerilanForm(QString()));
    set_field(merilan.form(), QStringLiteral("Объём"), QStringLiteral("1 250,5"));
    snap(merilan, out + QStringLiteral("/merilan.png"));
    // A second conversion in the recent list, then the first one brought back
    // by a double click on its line, and the material list opened.
    set_field(merilan.form(), QStringLiteral("Объём"), QStringLiteral("30"));
    // Called directly and not through snap(), since this result is only needed as a second line in
    // the list and gets no picture of its own.
    merilan.calculate();
    // Row 1 is the second line, the earlier conversion, with the newer one above it. The signal is
    // emitted by hand in place of a mouse event. item() gives null for a row that does not exist,
    // so two conversions must have been made by now.
    if (auto* list = merilan.findChild<QListWidget*>()) emit list->itemDoubleClicked(list->item(1));
    QApplication::processEvents();
    merilan.grab().save(out + QStringLiteral("/merilan_recalled.png"));
    if (auto* material = merilan.form()->findChild<QComboBox*>()) {
        material->showPopup();
        QApplication::processEvents();
        // An open drop-down list is a top-level window of its own, so a grab of the calculator
        // would not show it. The list's view leads to that window.
        material->view()->window()->grab().save(out + QStringLiteral("/merilan_materials.png"));
        // Closed again before the next calculators are shown, as an open popup holds the mouse and
        // keyboard.
        material->hidePopup();
    }

    auto* tarisvel_form = new TarisvelForm;
    tronvel::kit::CalculatorWindow tarisvel(nullptr, QStringLiteral("🛣️ Тарисвел"),
                                            tarisvel_form);
    set_field(tarisvel_form, QStringLiteral("Пункт А"), QStringLiteral("Малодегтярский карьер"));
    set_field(tarisvel_form, QStringLiteral("Пункт Б"), QStringLiteral("Арти"));
    snap(tarisvel, out + QStringLiteral("/tarisvel.png"));

    // The defaults are the help card's example; then 200 l on 600 km of a
    // 1000 km plan, the norm column apart from the forecast.
    auto* dizorat_form = new DizoratForm;
    tronvel::kit::CalculatorWindow dizorat(nullptr, QStringLiteral("⛽ Дизорат"), dizorat_form);
    snap(dizorat, out + QStringLiteral("/dizorat.png"));
    // The same window is used again: the new texts replace the defaults and snap() calculates
    // afresh. 200 l on 600 km is 33.3 l per 100 km.
    set_field(dizorat_form, QStringLiteral("Расстояние (прогноз)"), QStringLiteral("1000"));
    set_field(dizorat_form, QStringLiteral("Израсходовано"), QStringLiteral("200"));
    set_field(dizorat_form, QStringLiteral("Пробег (факт)"), QStringLiteral("600"));
    snap(dizorat, out + QStringLiteral("/dizorat_600.png"));
    // Its workbook beside the picture, to be read in a spreadsheet program.
    QString error;
    // Asked for after snap(), so the workbook and the picture come from the same inputs. With no
    // report to give, no file is written.
    if (const auto report = dizorat_form->report())
        tronvel::kit::write_report(*report, out + QStringLiteral("/dizorat_600.xlsx"), &error);
    // Veltran's workbook: the help card's trip with VAT and a toll road.
    auto* veltran_form = new veltran::VeltranForm;
    tronvel::kit::CalculatorWindow veltran(nullptr, QStringLiteral("🚛 Вельтран"), veltran_form);
    // The keys are object names, not the accessible names that set_field() looks for. The values
    // repeat the help card's example from the calculation test, with the toll pair added.
    const QList<QPair<const char*, const char*>> trip = {{"point_a", "Малодегтярский карьер"},
                                                         {"point_b", "Арти"},
                                                         {"cargo", "Щебень"},
                                                         {"base_a", "160"},
                                                         {"distance_ab", "134"},
                                                         {"b_base", "70"},
                                                         {"b_a", "134"},
                                                         {"trip_count", "3"},
                                                         {"volume", "25"},
                                                         {"fuel_rate", "30"},
                                                         {"fuel_price", "62"},
                                                         {"rate_ton", "2400"},
                                                         {"rate_tkm", "18"},
                                                         {"hours", "45"},
                                                         {"rate_hourly", "4600"},
                                                         {"driver_percent", "20"},
                                                         {"driver_fixed", "5000"},
                                                         {"days", "2"},
                                                         {"daily_rate", "1500"},
                                                         {"toll_km", "300"},
                                                         {"toll_rate", "3"}};
    // The names are plain ASCII, the texts may be Cyrillic and are decoded from UTF-8. A name
    // without a line edit is passed over.
    for (const auto& [name, text] : trip)
        if (auto* e = veltran_form->findChild<QLineEdit*>(QLatin1String(name)))
            e->setText(QString::fromUtf8(text));
    // Ticked before snap(), so that the calculation takes in the base legs and the VAT.
    for (const char* name : {"with_base", "vat_on"})
        if (auto* box = veltran_form->findChild<QCheckBox*>(QLatin1String(name)))
            box->setChecked(true);
    snap(veltran, out + QStringLiteral("/veltran.png"));
    if (const auto report = veltran_form->report())
        tronvel::kit::write_report(*report, out + QStringLiteral("/veltran.xlsx"), &error);
    // The event loop is never entered; the processEvents() calls do all the event handling the
    // pictures need.
    return 0;
}
