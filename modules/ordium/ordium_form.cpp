/*
 * Lets the user enter a route, scores it and shows the outcome as labels, a breakdown table and a
 * density map. calculate() reads the fields, calls score_route(), fills the record, has
 * show_score() draw the result and keeps input and score in last_. That pair then serves report()
 * and the map's route line until reset_fields() clears it or a later calculation replaces it.
 * Edits to either end redraw the map at once through refresh_map(), without scoring again. The
 * constructor builds all widgets first and ends with reset_fields(), which brings the form to its
 * starting state.
 */
#include "ordium/ordium_form.h"

#include <tronvel/kit/json_number.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/number_text.h>
#include <tronvel/kit/params.h>
#include <tronvel/kit/ranges.h>
#include <tronvel/known_names.h>

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "ordium/density_map.h"
#include "ordium/ordium_help.h"
#include "ordium/region_reference.h"
#include "ordium/score_breakdown.h"

namespace ordium {

namespace {

namespace ok = tronvel::keys::ordium;

using tronvel::Json;
using tronvel::kit::NumberField;
namespace range = tronvel::kit::range;

const char* const kDefaultStart = "Екатеринбург";
const char* const kDefaultEnd = "Нижний Тагил";
constexpr double kDefaultOrders = 20;
constexpr double kDefaultWeight = 20;
constexpr double kDefaultDistance = 140;
// Applied twice: as the edit's own limit in place_box() and as a cut on stored text in restore().
constexpr int kPlaceMaxLength = 60;

// A value as the record holds it and the shell's message prints it.
QString stored_text(const Json& value) {
    // The number's JSON type decides its look: an integer 20 prints as "20", a floating 20.0 as
    // "20.0".
    if (value.is_number_integer()) return QString::number(value.get<long long>());
    if (value.is_number_float()) {
        char buffer[64];
        // to_chars without a precision writes the shortest text that reads back as the same
        // double, so 17.5 stays "17.5" and ignores the locale.
        const auto done = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
        QString text = QString::fromLatin1(buffer, static_cast<int>(done.ptr - buffer));
        // A whole double comes out of to_chars bare, "20", and gets ".0" here. Text with an
        // exponent, such as "1e+20", is left alone, as a suffix would spoil it.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
            text += QStringLiteral(".0");
        return text;
    }
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    // Null, booleans, arrays and objects have no printed form here and give an empty string.
    return QString();
}

// An editable list of the reference's regions that also takes free text. Only the object name is
// set, not the kit's key, because calculate() and restore() carry the two ends themselves.
QComboBox* place_box(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // Without this, pressing Enter on a typed place would add it to the list as if it were a
    // region of the reference.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const Region& region : RegionReference::regions()) box->addItem(region.name, region.name);
    box->lineEdit()->setMaxLength(kPlaceMaxLength);
    box->lineEdit()->setPlaceholderText(QStringLiteral("из списка или свой пункт"));
    box->setMinimumWidth(220);
    return box;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 11pt; font-weight: bold; color: #1a2a3a;"));
    return label;
}

}  // namespace

// Builds the input groups, then the result area, and only then resets. The order matters because
// the slots and reset_fields() use result widgets such as map_ that are created late on.
OrdiumForm::OrdiumForm(QWidget* parent) : CalculatorForm(parent) {
    auto* route = new QGroupBox(QStringLiteral("📍 Маршрут"), this);
    start_ = place_box(route, ok::start);
    end_ = place_box(route, ok::end);
    start_base_ = new QLabel(route);
    end_base_ = new QLabel(route);
    for (QLabel* base : {start_base_, end_base_})
        base->setStyleSheet(QStringLiteral("color: #666;"));
    start_base_->setObjectName(QStringLiteral("start_base"));
    end_base_->setObjectName(QStringLiteral("end_base"));
    auto* route_form = new QFormLayout(route);
    route_form->addRow(QStringLiteral("Откуда:"), start_);
    route_form->addRow(QString(), start_base_);
    route_form->addRow(QStringLiteral("Куда:"), end_);
    route_form->addRow(QString(), end_base_);

    auto* work = new QGroupBox(QStringLiteral("📦 Заказы и загрузка"), this);
    orders_ =
        new NumberField(QStringLiteral("Заказов в месяц"), range::orders(), kDefaultOrders, work);
    weight_ = new NumberField(QStringLiteral("Вес заказа"), range::mass(), kDefaultWeight, work);
    distance_ =
        new NumberField(QStringLiteral("Пробег"), range::distance(), kDefaultDistance, work);
    // The key ties the field to its entry in the record; calculate() later reads the orders back
    // under the same key.
    tronvel::kit::set_key(orders_, ok::orders);
    tronvel::kit::set_key(weight_, ok::weight);
    tronvel::kit::set_key(distance_, ok::distance);
    competition_ = new QComboBox(work);
    tronvel::kit::set_key(competition_, ok::competition);
    // The text serves as both label and item data, and competition() turns the data back into the
    // enum, so the order of the items carries no meaning.
    for (Competition c : {Competition::Low, Competition::Medium, Competition::High})
        competition_->addItem(competition_text(c), competition_text(c));
    auto* work_form = new QFormLayout(work);
    work_form->addRow(QStringLiteral("Заказов в месяц:"), orders_);
    work_form->addRow(QStringLiteral("Вес одного заказа, т:"), weight_);
    work_form->addRow(QStringLiteral("Пробег по маршруту, км:"), distance_);
    work_form->addRow(QStringLiteral("Конкуренция:"), competition_);

    help_button_ = new QPushButton(QStringLiteral("📚 Встроенная справка по использованию"), this);
    help_button_->setObjectName(QStringLiteral("help_button"));
    // In a dialog, an auto-default button can be pressed by Enter; help should not open when the
    // user confirms a number.
    help_button_->setAutoDefault(false);
    help_button_->setToolTip(QStringLiteral("Как считается плотность (F1)"));
    connect(help_button_, &QPushButton::clicked, this, &OrdiumForm::show_help);
    auto* help_key = new QShortcut(QKeySequence::HelpContents, this);
    connect(help_key, &QShortcut::activated, this, &OrdiumForm::show_help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(route);
    layout->addWidget(work);
    layout->addWidget(help_button_);
    layout->addStretch(1);

    // The map follows the ends as they are typed; its route line only while
    // they are the last calculation's.
    for (auto [place, base] : {std::pair{start_, start_base_}, std::pair{end_, end_base_}})
        connect(place, &QComboBox::editTextChanged, this, [this, place = place, base = base] {
            show_base(place, base);
            refresh_map();
        });

    // The results.
    QWidget* out = results();
    placeholder_ = new QLabel(
        QStringLiteral(
            "Заполните маршрут и нажмите «🧮 Рассчитать»: "
            "здесь "
            "появятся плотность заказов, "
            "рекомендация и расчёт по шагам."),
        out);
    placeholder_->setWordWrap(true);
    placeholder_->setStyleSheet(QStringLiteral("color: #666; padding: 6px;"));
    summary_ = new QLabel(out);
    summary_->setObjectName(QStringLiteral("summary_label"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* figure = new QFrame(out);
    figure->setObjectName(QStringLiteral("density_frame"));
    density_ = new QLabel(figure);
    density_->setObjectName(QStringLiteral("density_label"));
    level_ = new QLabel(figure);
    level_->setObjectName(QStringLiteral("level_label"));
    auto* figure_row = new QHBoxLayout(figure);
    figure_row->addWidget(new QLabel(QStringLiteral("📊 Плотность заказов:"), figure));
    figure_row->addWidget(density_);
    figure_row->addWidget(level_);
    figure_row->addStretch(1);

    recommendation_ = new QLabel(out);
    recommendation_->setObjectName(QStringLiteral("recommendation_label"));
    recommendation_->setWordWrap(true);
    recommendation_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    breakdown_ = new QLabel(out);
    breakdown_->setObjectName(QStringLiteral("breakdown_label"));
    breakdown_->setTextFormat(Qt::RichText);
    map_ = new QLabel(out);
    map_->setObjectName(QStringLiteral("map_label"));
    map_->setTextFormat(Qt::RichText);
    // The map is aligned with spaces, so its names and bars form columns only in a fixed-width
    // font.
    map_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* recommendation_heading = heading(QStringLiteral("💡 Рекомендация"), out);
    auto* breakdown_heading =
        heading(QStringLiteral("🧮 Как сложилась плотность"), out);
    auto* out_layout = new QVBoxLayout(out);
    out_layout->addWidget(placeholder_);
    out_layout->addWidget(summary_);
    out_layout->addWidget(figure);
    out_layout->addWidget(recommendation_heading);
    out_layout->addWidget(recommendation_);
    out_layout->addWidget(breakdown_heading);
    out_layout->addWidget(breakdown_);
    out_layout->addWidget(heading(QStringLiteral("🗺️ Карта плотности"), out));
    out_layout->addWidget(map_);
    out_layout->addStretch(1);
    // These parts are hidden until there is a result. The map and its heading are left out on
    // purpose of the list, as the map is useful before any calculation. A new result widget has to
    // be added here or it will show while empty.
    result_parts_ = {summary_,          figure,    recommendation_heading, recommendation_,
                     breakdown_heading, breakdown_};

    // Comes last because it touches widgets made throughout the constructor. Called from here, it
    // resolves to this class's version even if a subclass overrides it.
    reset_fields();
}

// Falls back to medium when the box has no selection or its data is not a known text, so the
// caller has no missing case to handle.
Competition OrdiumForm::competition() const {
    return competition_from_text(competition_->currentData().toString())
        .value_or(Competition::Medium);
}

// Shows which density an end will count with: nothing for a blank field, the reference's figure
// for a known region, the typed default otherwise. simplified() makes a field of spaces count as
// blank.
void OrdiumForm::show_base(QComboBox* place, QLabel* base) {
    const QString name = place->currentText().simplified();
    if (name.isEmpty()) {
        base->clear();
        return;
    }
    const Region* known = RegionReference::find(name);
    base->setText(known ? QStringLiteral("базовая плотность %1 % по справочнику")
                              .arg(ScoreBreakdown::exact(known->base_density))
                        : QStringLiteral("свой пункт: базовая плотность %1 %")
                              .arg(ScoreBreakdown::exact(RegionReference::kTypedRegionDensity)));
}

// Checks the two ends only and reports all of their errors, while calculate() throws just the
// first one of its own.
QStringList OrdiumForm::form_errors() const {
    QStringList out;
    for (const InputError& e : check_places(start_->currentText(), end_->currentText()))
        out << e.message;
    return out;
}

// Back to the defaults with no result. The ends are set while last_ may still hold the old score,
// so the map can be redrawn midway; the refresh at the end, after last_ is cleared, is the one
// that counts.
void OrdiumForm::reset_fields() {
    CalculatorForm::reset_fields();
    start_->setCurrentText(QString::fromUtf8(kDefaultStart));
    end_->setCurrentText(QString::fromUtf8(kDefaultEnd));
    competition_->setCurrentIndex(competition_->findData(competition_text(Competition::Medium)));
    // Called directly because setCurrentText() emits no change when the text is already the
    // default, as it can be after a repeated reset.
    show_base(start_, start_base_);
    show_base(end_, end_base_);
    // From here report() has nothing to give and the map loses its route line.
    last_.reset();
    placeholder_->show();
    for (QWidget* part : result_parts_) part->hide();
    refresh_map();
}

// Redraws the map for the ends as they stand, adding the route line only if both still match the
// last score. The match goes through canonical_name(), so it relies on the score holding its names
// in that form. Typing another end drops the line, and typing the old one back restores it without
// a new calculation.
void OrdiumForm::refresh_map() {
    const RouteScore* score = nullptr;
    if (last_ && last_->second.start == RegionReference::canonical_name(start_->currentText()) &&
        last_->second.end == RegionReference::canonical_name(end_->currentText()))
        score = &last_->second;
    show_map(start_->currentText(), end_->currentText(), score);
}

void OrdiumForm::restore(const Json& params) {
    using namespace tronvel::kit;
    // An empty or missing end keeps the default rather than blanking the form.
    if (const auto start = read_text(params, ok::start); start && !start->trimmed().isEmpty())
        start_->setCurrentText(start->left(kPlaceMaxLength));
    if (const auto end = read_text(params, ok::end); end && !end->trimmed().isEmpty())
        end_->setCurrentText(end->left(kPlaceMaxLength));
    // Gets the same record after the ends are set, for what the base class restores itself.
    CalculatorForm::restore(params);
}

// Scores the form and returns the record, with its description and result line. A failure throws
// before last_ or the labels are touched, so the previous result stays on screen and in the
// report.
tronvel::kit::Calculation OrdiumForm::calculate() {
    const RouteInput input{start_->currentText(),
                           end_->currentText(),
                           orders_->value().value_or(NAN),
                           weight_->value().value_or(NAN),
                           distance_->value().value_or(NAN),
                           competition()};
    const ScoreOutcome outcome = score_route(input);
    // front() needs at least one error whenever the score is absent; score_route() has to keep to
    // that.
    if (!outcome.score) throw std::runtime_error(outcome.errors.front().message.toStdString());
    const RouteScore& s = *outcome.score;

    tronvel::kit::Calculation c;
    Json& p = c.params;
    // The names come from the score, not from the raw fields, so the record, the description and
    // the map agree on one spelling.
    p[ok::start] = s.start.toStdString();
    p[ok::end] = s.end.toStdString();
    // Has to run before the orders are read back below and before show_score(), which prints
    // orders, weight and distance from this record.
    tronvel::kit::write_fields(this, p);
    p[ok::density] = s.density;
    p[ok::level] = s.level.text.toStdString();
    p[ok::recommendation] = s.recommendation.toStdString();
    p["start_density"] = tronvel::kit::json_number(s.start_base);
    p["end_density"] = tronvel::kit::json_number(s.end_base);

    // Read from the record as a whole number, because plural() picks the Russian word form by the
    // count: 1 заказ, 2 заказа, 5 заказов.
    const long long orders = p[ok::orders].get<long long>();
    c.description =
        QStringLiteral("%1 → %2 · %3 %4 в месяц")
            .arg(s.start, s.end, QString::number(orders),
                 tronvel::kit::plural(orders, QStringLiteral("заказ"), QStringLiteral("заказа"),
                                      QStringLiteral("заказов")));
    c.result =
        QStringLiteral("%1 % — %2").arg(tronvel::kit::format_fixed(s.density, 1), s.level.text);

    show_score(input, s, p);
    // Set once the result has been drawn; show_score() hands its score to the map directly and
    // does not depend on last_.
    last_ = std::make_pair(input, s);
    return c;
}

// Fills the result widgets from three sources: the record for figures as stored, the score for
// level and advice, and the input for competition and the breakdown. It then reveals the parts,
// redraws the map and fits the window, in that order.
void OrdiumForm::show_score(const RouteInput& input, const RouteScore& s, const Json& p) {
    // The same pieces, in the same forms, as the customer message.
    const QStringList summary = {
        QStringLiteral("📍 Маршрут: %1 → %2").arg(s.start, s.end),
        QStringLiteral(
            "📦 Заказов: %1 в месяц · ⚖️ Вес: %2 т · 📏 Пробег: "
            "%3 "
            "км")
            .arg(stored_text(p[ok::orders]), stored_text(p[ok::weight]),
                 stored_text(p[ok::distance])),
        QStringLiteral("🏢 Конкуренция: ") + competition_text(input.competition)};
    summary_->setText(summary.join(QLatin1Char('\n')));
    const QString colour_style =
        QStringLiteral("color: %1; font-weight: bold;").arg(s.level.colour);
    // The message's figure, read the Russian way.
    density_->setText(stored_text(p[ok::density]).replace(QLatin1Char('.'), QLatin1Char(',')) +
                      QStringLiteral(" %"));
    density_->setStyleSheet(colour_style + QStringLiteral(" font-size: 22pt;"));
    level_->setText(s.level.text);
    level_->setStyleSheet(colour_style + QStringLiteral(" font-size: 14pt;"));
    recommendation_->setText(s.recommendation);

    QString table = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">");
    for (const BreakdownLine& l : ScoreBreakdown::lines(input, s)) {
        // Two lines are not adjustments, the base and the total, and only the label tells them
        // apart. The text has to equal the one ScoreBreakdown uses, or the base row would turn
        // bold as well.
        const bool total = !l.adjustment && l.label != QLatin1String("База маршрута");
        const QString figure = l.adjustment ? ScoreBreakdown::signed_points(l.points)
                                            : ScoreBreakdown::exact(l.points);
        // %1 and %3 are used twice, to open and close bold around both label and figure, and are
        // empty on ordinary rows. Label and formula are escaped because breakdown_ renders rich
        // text.
        table +=
            QStringLiteral(
                "<tr><td>%1%2%3</td><td style=\"color: #666;\">%4</td>"
                "<td align=\"right\">%1%5%3</td></tr>")
                .arg(total ? QStringLiteral("<b>") : QString(), l.label.toHtmlEscaped(),
                     total ? QStringLiteral("</b>") : QString(), l.formula.toHtmlEscaped(), figure);
    }
    breakdown_->setText(table + QStringLiteral("</table>"));

    placeholder_->hide();
    // The parts have to be visible before the window is fitted, since a layout leaves hidden
    // widgets out of its size hint.
    for (QWidget* part : result_parts_) part->show();
    show_map(s.start, s.end, &s);
    fit_window();
}

void OrdiumForm::fit_window() {
    // The window was sized before any result was there: let it grow to show
    // the figures and the map whole, within the screen.
    QWidget* top = window();
    // Nothing to do when the form is itself the top window or the window is not on screen yet.
    if (top == this || !top->isVisible()) return;
    results()->adjustSize();
    const QSize want = results()->sizeHint();
    // The parent's size is the room the results really have; their own size may already exceed
    // what is visible.
    const QSize has =
        results()->parentWidget() ? results()->parentWidget()->size() : results()->size();
    // Each direction only adds what is lacking: wanting 700 by 900 with 600 by 950 at hand widens
    // the window by 100 and leaves its height alone.
    QSize grown = top->size() + QSize(std::max(0, want.width() - has.width()),
                                      std::max(0, want.height() - has.height()));
    if (const QScreen* screen = top->screen())
        grown = grown.boundedTo(screen->availableGeometry().size() * 0.95);
    if (grown != top->size()) top->resize(grown);
}

// Draws the whole map anew as preformatted HTML: a line for each row, the route's ends
// highlighted, and a last line for the route itself when a score is given. A null score leaves
// that line out.
void OrdiumForm::show_map(const QString& start, const QString& end, const RouteScore* score) {
    QString html = QStringLiteral("<pre style=\"margin: 0;\">");
    const std::vector<MapRow> rows = DensityMap::rows(start, end);
    const QStringList lines = DensityMap::text(rows);
    // text() returns one line per row in the same order, so one index serves both lists.
    for (size_t i = 0; i < rows.size(); ++i) {
        // Escaped after padding: a typed "A&B" is padded as three characters, and the longer
        // entity does not shift its bar.
        const QString line = lines[static_cast<int>(i)].toHtmlEscaped();
        if (rows[i].start || rows[i].end)
            html += QStringLiteral(
                        "<span style=\"background-color: #e8f0fe; color: #1976D2; "
                        "font-weight: bold;\">%1</span>\n")
                        .arg(line);
        else
            html += line + QLatin1Char('\n');
    }
    if (score) {
        // The same width that text() works out for itself. With two spaces where the rows have
        // their marker, the route's bar starts in the same column as theirs, provided no name is
        // shorter than the heading's own word.
        int width = 0;
        for (const MapRow& row : rows) width = std::max(width, static_cast<int>(row.name.size()));
        const QString route = QStringLiteral("  ") +
                              QStringLiteral("Маршрут").leftJustified(width) + QLatin1Char(' ') +
                              DensityMap::bar(score->density) + QLatin1Char(' ') +
                              tronvel::kit::format_fixed(score->density, 1) + QStringLiteral(" %");
        // The leading newline leaves an empty line between the regions and the route.
        html += QStringLiteral("\n<span style=\"color: %1; font-weight: bold;\">%2</span>")
                    .arg(score->level.colour, route.toHtmlEscaped());
    }
    map_->setText(html + QStringLiteral("</pre>"));
}

// Describes the last calculation, not the fields as they stand now, so edits made since do not
// leak into the workbook. Before a calculation or after a reset there is no report.
std::optional<tronvel::kit::Report> OrdiumForm::report() const {
    if (!last_) return std::nullopt;
    const auto& [input, s] = *last_;
    tronvel::kit::Report r;
    r.title = QString::fromUtf8(tronvel::names::ordium) + QStringLiteral(" — анализ маршрута");
    r.subtitle = QStringLiteral("%1 → %2").arg(s.start, s.end);
    r.inputs = {{QStringLiteral("Откуда"), s.start},
                {QStringLiteral("Куда"), s.end},
                {QStringLiteral("Заказов в месяц"), input.orders},
                {QStringLiteral("Вес одного заказа, т"), input.weight},
                {QStringLiteral("Пробег по маршруту, км"), input.distance},
                {QStringLiteral("Конкуренция"), competition_text(input.competition)}};
    r.columns = QStringList{QStringLiteral("Составляющая"), QStringLiteral("Расчёт"),
                            QStringLiteral("Баллы")};
    r.column_formats = QStringList{QString(), QString(), QStringLiteral("0.00")};
    // Starting from 0 means only an adjustment that adds points can be the best row; with none
    // above zero, best_row keeps its default. The small margin stops rounding noise from counting
    // as a gain, and of equal gains the first row wins.
    double best = 0;
    for (const BreakdownLine& l : ScoreBreakdown::lines(input, s)) {
        const int index = static_cast<int>(r.rows.size());
        r.rows.push_back({l.label, l.formula, ScoreBreakdown::clean(l.points)});
        // The base and the total are listed but cannot be the best row, as they are amounts and
        // not gains.
        if (!l.adjustment) continue;
        if (l.points > best + 1e-9) {
            best = l.points;
            r.best_row = index;
        }
    }
    // The weakest input's row, as the recommendation names it.
    if (s.weakest) {
        // Indexed by the enum's value, so the order here has to follow the enum of weakest inputs.
        // The wording has to equal the breakdown labels too, because the row is found by comparing
        // text; without a match worst_row keeps its default.
        const QString names[] = {QStringLiteral("База маршрута"), QStringLiteral("Заказы"),
                                 QStringLiteral("Вес"), QStringLiteral("Пробег"),
                                 QStringLiteral("Конкуренция")};
        const QString wanted = names[static_cast<int>(*s.weakest)];
        for (size_t i = 0; i < r.rows.size(); ++i)
            if (r.rows[i][0].text == wanted) r.worst_row = static_cast<int>(i);
    }
    // replace() edits in place, so it works on a copy and the stored recommendation keeps its line
    // break for the form. The note becomes one line with a dash between the level's advice and the
    // hint.
    r.note = QStringLiteral("💡 ") +
             QString(s.recommendation).replace(QLatin1Char('\n'), QStringLiteral(" — "));
    return r;
}

// Reached from both the button and the F1 shortcut. The help object lives on the stack, so it is
// gone once exec() returns.
void OrdiumForm::show_help() {
    OrdiumHelp help(this);
    help.exec();
}

}  // namespace ordium
