/*
 * Builds the form that converts volume and mass by density, and keeps its fields, result line and
 * history list in step. Input goes from the fields through merilan::convert() in calculate(),
 * which stores the outcome in result_text_ and the last_ members. Copying, the report and the
 * history read those stored values, so edits made in the fields afterwards do not leak into them.
 * calculated_by_user() logs what calculate() left behind and therefore has to run after it.
 */
#include "merilan_form.h"

#include <tronvel/kit/json_number.h>
#include <tronvel/kit/materials.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/kit/params.h>
#include <tronvel/kit/ranges.h>
#include <tronvel/known_names.h>

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using tronvel::kit::NumberField;
namespace range = tronvel::kit::range;

namespace {

namespace mk = tronvel::keys::merilan;

// Serves as list item, placeholder and fallback name. The code recognises a hand-entered material
// by comparing with this text, so a reference material must not carry the same name.
const QString kOtherMaterial = QStringLiteral("Другой материал");

}  // namespace

MerilanForm::MerilanForm(const QString& log_path, QWidget* parent)
    : CalculatorForm(parent), log_(log_path) {
    auto* form = new QFormLayout(this);

    material_ = new QComboBox(this);
    for (const tronvel::kit::Material& m : tronvel::kit::materials()) material_->addItem(m.name);
    material_->addItem(kOtherMaterial);
    material_->setAccessibleName(QStringLiteral("Материал"));
    form->addRow(QStringLiteral("🧱 Материал:"), material_);

    own_material_label_ = new QLabel(QStringLiteral("Название:"), this);
    own_material_ = new QLineEdit(this);
    own_material_->setPlaceholderText(kOtherMaterial);
    own_material_->setAccessibleName(QStringLiteral("Название материала"));
    form->addRow(own_material_label_, own_material_);

    density_ = new NumberField(QStringLiteral("Плотность"), range::density(), 1.47, this);
    density_->setAccessibleName(QStringLiteral("Плотность"));
    form->addRow(QStringLiteral("⚖️ Плотность, т/м³:"), density_);

    auto* directions = new QWidget(this);
    auto* direction_row = new QHBoxLayout(directions);
    direction_row->setContentsMargins(0, 0, 0, 0);
    to_mass_ = new QRadioButton(QStringLiteral("Кубы → тонны"), directions);
    to_volume_ = new QRadioButton(QStringLiteral("Тонны → кубы"), directions);
    auto* group = new QButtonGroup(this);
    group->addButton(to_mass_);
    group->addButton(to_volume_);
    direction_row->addWidget(to_mass_);
    direction_row->addWidget(to_volume_);
    direction_row->addStretch();
    form->addRow(QStringLiteral("🔄 Направление:"), directions);

    amount_label_ = new QLabel(this);
    auto* amounts = new QWidget(this);
    auto* amount_row = new QHBoxLayout(amounts);
    amount_row->setContentsMargins(0, 0, 0, 0);
    // Both amount fields share one row and one label, so direction_changed() can swap them without
    // adding or removing rows.
    volume_ = new NumberField(QStringLiteral("Объём"), range::volume(), 10, amounts);
    volume_->setAccessibleName(QStringLiteral("Объём"));
    mass_ = new NumberField(QStringLiteral("Масса"), range::mass(), 10, amounts);
    mass_->setAccessibleName(QStringLiteral("Масса"));
    amount_row->addWidget(volume_);
    amount_row->addWidget(mass_);
    form->addRow(amount_label_, amounts);

    // Results: the line itself, its copy button and the local history.
    auto* out = new QVBoxLayout(results());
    result_label_ = new QLabel(QStringLiteral("Результат появится после расчёта"), results());
    result_label_->setObjectName(QStringLiteral("merilan_result"));
    result_label_->setStyleSheet(QStringLiteral(
        "font-size: 20px; font-weight: bold; color: #1a2a3a; padding: 10px;"
        "background-color: #e8f0fe; border: 1px solid #1976D2; border-radius: 8px;"));
    result_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    result_label_->setWordWrap(true);
    result_label_->setMinimumWidth(420);
    out->addWidget(result_label_);

    // The result alone, beside the window's "📋 Копировать в Max".
    copy_button_ = new QPushButton(QStringLiteral("📋 Копировать результат"));
    copy_button_->setObjectName(QStringLiteral("copy_result_button"));
    copy_button_->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #2e7d32; color: white; border: none; border-radius: 5px;"
        " padding: 8px 16px; font-weight: bold; }"
        "QPushButton:hover { background-color: #1b5e20; }"
        "QPushButton:focus { border: 3px solid #1a2a3a; }"
        "QPushButton:disabled { background-color: #c0c0c0; color: #f5f5f5; }"));
    // Inside a dialog an auto-default button could be pressed by Enter typed in a field.
    copy_button_->setAutoDefault(false);
    // Stays off until calculate() has produced a first result to copy.
    copy_button_->setEnabled(false);
    connect(copy_button_, &QPushButton::clicked, this, &MerilanForm::copy_result);
    add_action(copy_button_);
    copied_label_ = new QLabel(results());
    copied_label_->setStyleSheet(QStringLiteral("color: #2e7d32;"));
    out->addWidget(copied_label_);

    auto* history_title = new QLabel(QStringLiteral("🕘 Последние 10 расчётов:"), results());
    history_title->setStyleSheet(QStringLiteral("font-weight: bold; color: #1a2a3a;"));
    out->addWidget(history_title);
    log_list_ = new QListWidget(results());
    log_list_->setAccessibleName(QStringLiteral("Последние расчёты"));
    log_list_->setMinimumHeight(150);
    log_list_->setWordWrap(true);
    log_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    out->addWidget(log_list_, 1);

    // Connected only now because adding the first item to an empty combo box already changes its
    // index, and material_changed() touches fields that did not exist at that point.
    connect(material_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MerilanForm::material_changed);
    // One button is enough: the group is exclusive, so a switch either way toggles to_mass_ and
    // direction_changed() runs once per switch.
    connect(to_mass_, &QRadioButton::toggled, this, &MerilanForm::direction_changed);
    // Gives the amount label its text and hides the fields that do not apply; the widgets above
    // are created without that state.
    reset_fields();
    show_log();
}

merilan::Direction MerilanForm::direction() const {
    return to_volume_->isChecked() ? merilan::Direction::MassToVolume
                                   : merilan::Direction::VolumeToMass;
}

double MerilanForm::amount() const {
    const NumberField* field = direction() == merilan::Direction::VolumeToMass ? volume_ : mass_;
    // A field without a value counts as 0, which convert() accepts as an amount and turns into 0.
    // The same fallback for density is refused there.
    return field->value().value_or(0);
}

QString MerilanForm::material_name() const {
    if (material_->currentText() != kOtherMaterial) return material_->currentText();
    const QString typed = own_material_->text().trimmed();
    // Spaces alone count as nothing typed.
    return typed.isEmpty() ? kOtherMaterial : typed;
}

void MerilanForm::material_changed() {
    const tronvel::kit::Material* known = tronvel::kit::find_material(material_->currentText());
    // A reference material brings its density; only another material is typed by hand.
    density_->setEnabled(!known);
    own_material_->setVisible(!known);
    own_material_label_->setVisible(!known);
    // For another material nothing is set, so the field keeps the density it showed before as a
    // starting point.
    if (known) density_->set_value(known->density);
}

// The two amounts are independent: switching the direction shows the other field with its own
// number and converts nothing.
void MerilanForm::direction_changed() {
    amount_label_->setText(direction() == merilan::Direction::VolumeToMass
                               ? QStringLiteral("📐 Объём, м³:")
                               : QStringLiteral("🚚 Масса, т:"));
    const bool to_mass = direction() == merilan::Direction::VolumeToMass;
    volume_->setVisible(to_mass);
    volume_->setEnabled(to_mass);
    mass_->setVisible(!to_mass);
    mass_->setEnabled(!to_mass);
}

void MerilanForm::reset_fields() {
    // The base part goes first, so the density that material_changed() sets below is the one that
    // remains.
    CalculatorForm::reset_fields();
    material_->setCurrentIndex(0);
    own_material_->clear();
    to_mass_->setChecked(true);
    // Called outright because setCurrentIndex() and setChecked() emit nothing when the value is
    // already the wanted one, and the density and visibility must be refreshed even then.
    material_changed();
    direction_changed();
}

QStringList MerilanForm::form_errors() const {
    // A wrong field speaks for itself; the form's own checks need sound numbers.
    for (const tronvel::kit::NumberField* f : active_fields())
        if (!f->is_valid()) return {};
    // Runs the real conversion and drops the numbers, so this check and calculate() refuse the
    // same input, including valid fields whose result overflows.
    const merilan::Result r =
        merilan::convert({direction(), amount(), density_->value().value_or(0)});
    if (!r.ok) return {r.error};
    return {};
}

tronvel::kit::Calculation MerilanForm::calculate() {
    const merilan::Input input{direction(), amount(), density_->value().value_or(0)};
    const merilan::Result r = merilan::convert(input);
    tronvel::kit::Calculation calc;
    if (!r.ok) {
        // The fields' own rules keep this from happening; say so all the same.
        result_label_->setText(QStringLiteral("❌ ") + r.error);
        // The empty result is the sign of refusal that calculated_by_user() tests. The values of
        // the last successful conversion are left as they were.
        return calc;
    }
    last_ = r;
    last_material_ = material_name();
    last_direction_ = input.direction;
    last_density_ = input.density;
    const QString direction_text = merilan::direction_text(input.direction);
    // Both directions fill volume and mass, so the text needs no case of its own here: 14.7 t at
    // 1.47 t/m³ gives a volume of 10 and reads "14.70 т → 10.00 м³".
    result_text_ = conversion_text(direction_text, r.volume, r.mass);
    result_label_->setText(QStringLiteral("📊 ") + result_text_);
    copy_button_->setEnabled(true);
    copied_label_->clear();

    calc.description =
        QStringLiteral("%1, %2 т/м³: %3")
            .arg(last_material_, tronvel::kit::format_fixed(input.density, 3), direction_text);
    calc.result = result_text_;
    // restore() reads these keys back, so a change here needs its match there. custom_material
    // tells a typed name from a reference material spelled the same way.
    calc.params = {
        {mk::material, last_material_.toStdString()},
        {mk::direction, direction_text.toStdString()},
        {mk::volume, tronvel::kit::json_number(r.volume)},
        {mk::mass, tronvel::kit::json_number(r.mass)},
        {mk::density, input.density},
        {"custom_material", material_->currentText() == kOtherMaterial},
    };
    return calc;
}

void MerilanForm::calculated_by_user(const tronvel::kit::Calculation& calculation) {
    if (calculation.result.isEmpty()) return;  // refused: nothing was converted
    // The values come from the last_ members, not from the argument. Volume stands before mass as
    // in LoggedConversion; both are doubles, so the compiler would not notice a swap. The C locale
    // keeps the date in plain digits whatever the system language.
    log_.add(
        {last_material_, merilan::direction_text(last_direction_), last_.volume, last_.mass,
         last_density_,
         QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd.MM.yyyy hh:mm"))});
    // Comes after add() so that a failed save shows up in the list at once.
    show_log();
}

void MerilanForm::restore(const tronvel::Json& params) {
    using namespace tronvel::kit;
    const auto direction_text = read_text(params, mk::direction);
    // A record without a readable direction is taken as volume to mass.
    const bool to_volume =
        direction_text && direction_text->contains(QStringLiteral("тонны → кубы"));
    to_volume_->setChecked(to_volume);
    to_mass_->setChecked(!to_volume);
    // Only the amount that was entered is restored; calculate() derives the other. A record of
    // "кубы → тонны" with volume 10 and mass 14.7 puts 10 into volume_ and leaves the 14.7 unread.
    restore_number(to_volume ? mass_ : volume_, params, to_volume ? mk::mass : mk::volume);

    // The material has to be settled before the density: choosing it runs material_changed(),
    // which enables or locks density_, and the isEnabled() test at the end relies on that.
    const auto material = read_text(params, mk::material);
    const int index = material ? material_->findText(*material) : -1;
    const bool custom = read_flag(params, "custom_material").value_or(false);
    // A listed name that is not marked custom selects its item. Any other name goes to the
    // hand-entered material, and a record with no material leaves the choice alone.
    if (index >= 0 && !custom) {
        material_->setCurrentIndex(index);
    } else if (material) {
        material_->setCurrentIndex(material_->findText(kOtherMaterial));
        // The generic name is not typed in, since material_name() supplies it by itself for an
        // empty field.
        if (*material != kOtherMaterial) own_material_->setText(*material);
    }
    // A material of the reference keeps the reference's density.
    if (density_->isEnabled()) restore_number(density_, params, mk::density);
}

void MerilanForm::copy_result() {
    // The slot is public and can be called before there is a result; without this check it would
    // replace the clipboard's content with empty text.
    if (result_text_.isEmpty()) return;
    QApplication::clipboard()->setText(result_text_);
    copied_label_->setText(QStringLiteral("✅ Скопировано"));
}

// Rebuilds the whole list from the log, so it can be called after any change without doubling
// rows.
void MerilanForm::show_log() {
    log_list_->clear();
    for (const LoggedConversion& e : log_.entries()) {
        // One arg() call with all the values fills the places in a single pass, so a "%1" inside a
        // typed material name stays as it is.
        log_list_->addItem(QStringLiteral("%1\n%2 · %3 т/м³ · %4")
                               .arg(conversion_text(e.direction, e.volume, e.mass), e.material,
                                    tronvel::kit::format_fixed(e.density, 3), e.date));
    }
    if (!log_.problem().isEmpty()) {
        auto* warning = new QListWidgetItem(QStringLiteral("⚠️ ") + log_.problem());
        warning->setForeground(QColor(QStringLiteral("#b02a37")));
        log_list_->addItem(warning);
    }
}

std::optional<tronvel::kit::Report> MerilanForm::report() const {
    // No report exists until a conversion has succeeded.
    if (result_text_.isEmpty()) return std::nullopt;
    tronvel::kit::Report r;
    r.title =
        QString::fromUtf8(tronvel::names::merilan) + QStringLiteral(" — пересчёт объёма и массы");
    r.inputs = {{QStringLiteral("Материал"), last_material_},
                {QStringLiteral("Направление"), merilan::direction_text(last_direction_)},
                {QStringLiteral("Плотность, т/м³"), last_density_}};
    r.columns = QStringList{QStringLiteral("Объём, м³"), QStringLiteral("Масса, т")};
    r.column_formats = QStringList{QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00")};
    // The numbers go in unrounded, in the order of the columns above; the formats take care of the
    // two decimals.
    r.rows = {{last_.volume, last_.mass}};
    return r;
}
