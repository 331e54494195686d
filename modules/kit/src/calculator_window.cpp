/*
 * Runs one calculator's window: the form on the left, its results on the right, buttons and a
 * status line below. A calculation goes from the fields through update_errors(), the form's
 * calculate() and a check for finite numbers to save_calculation(). Two members carry the state
 * between actions: showing_result_ tells whether the figures on screen still match the fields, and
 * last_saved_ holds the record that copying sends. Copy and export offer to recalculate when the
 * figures are stale. load_calculation() goes the other way, from a record back to the fields, and
 * calculates without saving.
 */
#include <tronvel/json_map.h>
#include <tronvel/kit/calculator_window.h>
#include <tronvel/kit/number_field.h>
#include <tronvel/kit/params.h>
#include <tronvel/kit/report.h>
#include <tronvel/safe_file.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace tronvel::kit {

namespace {

// Green marks a stored calculation, red one that failed or did not reach the disk, and amber one
// to look at again: stale, not stored, or re-opened with something to correct.
const char* const GREEN = "#2e7d32";
const char* const RED = "#dc3545";
const char* const AMBER = "#b26a00";

QString button_style(const char* colour, const char* hover) {
    return QStringLiteral(
               // The focus frame only recolours a border that is always
               // there: a border that appears would take its width from the
               // text and cut the last letter.
               "QPushButton { background-color: %1; color: white; border: 3px solid %1; "
               "border-radius: 5px; padding: 5px 13px; font-weight: bold; }"
               "QPushButton:hover { background-color: %2; border-color: %2; }"
               "QPushButton:focus { border-color: #1a2a3a; }"
               "QPushButton:disabled { background-color: #c0c0c0; border-color: #c0c0c0; "
               "color: #f5f5f5; }")
        .arg(QLatin1String(colour), QLatin1String(hover));
}

QPushButton* action_button(const QString& text, const char* name, const char* colour,
                           const char* hover, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumHeight(35);
    button->setStyleSheet(button_style(colour, hover));
    button->setAutoDefault(false);
    return button;
}

// Widgets in reading order: rows top to bottom, each left to right, a
// container's widgets together (the two blocks of a form side by side are
// read one after the other). Widgets that take focus themselves end the
// descent; hidden ones are left out.
void reading_order(QWidget* container, QList<QWidget*>* out) {
    QList<QWidget*> children;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A child counts as hidden only when it was hidden itself, not because its parent is not
        // on screen yet. Child windows such as dialogs keep a Tab order of their own.
        if (w && !w->isWindow() && !w->isHidden()) children << w;
    }
    // Sorting by the middle rather than the top keeps a low label next to the tall field it is
    // centred on.
    std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) {
        return a->geometry().center().y() < b->geometry().center().y();
    });
    // Rows: a widget whose middle is within the first of the row's height
    // stands in that row.
    for (int begin = 0; begin < children.size();) {
        // A first widget at y 10 and 30 high ends at 39: a neighbour whose middle is at 35 joins
        // its row, one at 45 starts the next.
        const QRect first = children[begin]->geometry();
        int end = begin + 1;
        while (end < children.size() && children[end]->geometry().center().y() <= first.bottom())
            ++end;
        // Within a row only x decides. Both sorts are stable, so widgets with equal positions keep
        // the order in which they are children.
        std::stable_sort(children.begin() + begin, children.begin() + end,
                         [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        for (int i = begin; i < end; ++i) {
            QWidget* w = children[i];
            // A scroll area's viewport hands its focus to the area: what
            // stands in it is read all the same.
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                *out << w;
            else
                reading_order(w, out);
        }
        begin = end;
    }
}

bool is_enter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Shift+Enter and the keypad's Enter count as Enter; with Ctrl, Alt or Meta held the key is
    // left to whoever else wants it.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
}

// A null record and a key that yields no text both give an empty string, so callers need to test
// only for that.
QString text_field(const Record& record, const char* key) {
    return record ? json_map::text(*record, key).value_or(QString()) : QString();
}

const QString CALCULATE_FIRST = QStringLiteral(
    "Сначала выполните расчёт: нажмите «🧮 "
    "Рассчитать».");

const QString STALE_FIGURES = QStringLiteral(
    "Данные изменены после расчёта: цифры на экране устарели.\n"
    "Пересчитать сейчас?");

}  // namespace

CalculatorWindow::CalculatorWindow(QObject* host, const QString& display_name, CalculatorForm* form,
                                   QWidget* parent)
    : QWidget(parent), host_(host), display_name_(display_name), form_(form) {
    setWindowTitle(display_name_);
    if (auto* host_window = qobject_cast<QWidget*>(host)) setWindowIcon(host_window->windowIcon());
    setObjectName(QStringLiteral("calculator_window"));
    setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; color: #1a2a3a; }"));

    // The form stands at the top of its area at its own height: when the
    // area shrinks (the list of errors appears under it) nothing in the form
    // moves under the pointer.
    auto* form_holder = new QWidget(this);
    auto* holder_layout = new QVBoxLayout(form_holder);
    holder_layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the form a child of the holder, so from here on the window's widget tree
    // owns it and deletes it.
    holder_layout->addWidget(form_);
    holder_layout->addStretch(1);
    auto* form_scroll = new QScrollArea(this);
    form_scroll->setObjectName(QStringLiteral("form_area"));
    form_scroll->setWidget(form_holder);
    form_scroll->setWidgetResizable(true);
    form_scroll->setFrameShape(QFrame::NoFrame);
    // Without this bar a form wider than its area would be cut off, which is why the area gets a
    // minimum width at the end of the constructor.
    form_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form_scroll->setFocusPolicy(Qt::NoFocus);  // a Tab stop that shows nothing

    errors_label_ = new QLabel(this);
    errors_label_->setObjectName(QStringLiteral("errors_label"));
    errors_label_->setWordWrap(true);
    errors_label_->setStyleSheet(
        QStringLiteral("color: %1; padding: 4px;").arg(QLatin1String(RED)));
    errors_label_->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(form_scroll, 1);
    left->addWidget(errors_label_);

    QWidget* results = form_->results();
    // The results begin as a child of the form. Once taken out they are no longer found by
    // form_->findChildren(), so the connections and the event filter below cover the inputs and
    // not the results.
    results->setParent(this);
    auto* results_scroll = new QScrollArea(this);
    results_scroll->setObjectName(QStringLiteral("results_scroll"));
    results_scroll->setWidget(results);
    results_scroll->setWidgetResizable(true);
    results_scroll->setFrameShape(QFrame::NoFrame);
    results_scroll->setFocusPolicy(Qt::NoFocus);
    // CalculatorForm hid this widget explicitly, and such a widget does not appear with its
    // parent: it needs a show() of its own.
    results->show();

    auto* body = new QHBoxLayout;
    body->addLayout(left, 0);
    body->addWidget(results_scroll, 1);

    calculate_button_ = action_button(QStringLiteral("🧮 Рассчитать"),
                                      "calculate_button", "#1976D2", "#1565C0", this);
    favorite_button_ = action_button(QStringLiteral("⭐ В избранное"), "favorite_button", "#FFA000",
                                     "#FF8F00", this);
    copy_button_ = action_button(QStringLiteral("📋 Копировать в Max"), "copy_button", "#00A3FF",
                                 "#0090E0", this);
    export_button_ = action_button(QStringLiteral("📊 Экспорт в Excel"), "export_button", "#757575",
                                   "#616161", this);
    calculate_button_->setDefault(true);
    connect(calculate_button_, &QPushButton::clicked, this, [this] { calculate(); });
    connect(favorite_button_, &QPushButton::clicked, this, [this] { add_to_favorites(); });
    connect(copy_button_, &QPushButton::clicked, this, &CalculatorWindow::copy_to_max);
    connect(export_button_, &QPushButton::clicked, this, &CalculatorWindow::export_report);
    // Without the host's builder there is no message to copy.
    copy_button_->setVisible(host_builds_customer_messages(host));
    if (!report_writer_available()) {
        export_button_->setEnabled(false);
        export_button_->setToolTip(report_writer_missing_text());
    }

    auto* actions = new QHBoxLayout;
    actions->addWidget(calculate_button_);
    actions->addWidget(favorite_button_);
    actions->addWidget(copy_button_);
    for (QPushButton* extra : form_->actions()) {
        // With the window as parent these buttons are outside the form's children, so Enter on one
        // of them does not pass through eventFilter() and start a calculation.
        extra->setParent(this);
        extra->setMinimumHeight(35);
        actions->addWidget(extra);
    }
    actions->addWidget(export_button_);
    actions->addStretch(1);

    status_label_ = new QLabel(this);
    status_label_->setObjectName(QStringLiteral("status_label"));
    status_label_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(actions);
    layout->addWidget(status_label_);

    // This serves Ctrl+C while the focus is on something that does not claim the key, such as a
    // button. Text fields of the form go through eventFilter() instead. The host is tested again
    // because hiding the copy button does not switch off the shortcut.
    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, [this] {
        if (host_builds_customer_messages(host_)) copy_to_max();
    });

    // The verdict under the form follows every field and choice, and the
    // line under the buttons says when the figures shown are no longer the
    // fields'.
    auto changed = [this] {
        // Only the first change after a calculation rewrites the status line; later ones find
        // showing_result_ already false. last_saved_ is kept, since copy_to_max() asks before it
        // uses a record whose figures are stale.
        update_errors();
        if (showing_result_) {
            showing_result_ = false;
            set_status(QStringLiteral("✏️ Данные изменены: нажмите «🧮 "
                                      "Рассчитать»"),
                       QLatin1String(AMBER));
        }
    };
    // The connections and the event filter reach only the widgets the form has at this moment. One
    // created later would neither mark the figures stale nor calculate on Enter, so a form has to
    // build its inputs before it is handed over.
    for (QAbstractButton* button : form_->findChildren<QAbstractButton*>())
        connect(button, &QAbstractButton::toggled, this, changed);
    for (QComboBox* combo : form_->findChildren<QComboBox*>())
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    for (QLineEdit* edit : form_->findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, changed);
    // Enter in any field calculates; Ctrl+C in a field copies the result.
    for (QWidget* w : form_->findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
    // No signal has fired yet, so this call gives the verdict on the values the form starts with.
    update_errors();

    // Room for the whole form and its results where the screen allows.
    const int scrollbar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    form_scroll->setMinimumWidth(form_->sizeHint().width() + scrollbar + 4);
    // The results are empty until the first calculation: the form says how
    // wide they will be through their minimum width.
    const int results_width = std::max(results->minimumWidth(), results->sizeHint().width());
    results_scroll->setMinimumWidth(results_width + scrollbar + 4);
    QSize want(form_scroll->minimumWidth() + results_scroll->minimumWidth() + 40,
               std::max(form_->sizeHint().height(), results->sizeHint().height()) + 130);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // With 1920 x 1040 pixels free, the window asks for at most 1824 x 936, leaving a margin
        // around it.
        const QRect free = screen->availableGeometry();
        want = want.boundedTo(QSize(free.width() * 95 / 100, free.height() * 9 / 10));
    }
    resize(want);
}

// The order is worked out on each show, not in the constructor, because it depends on positions
// and on which widgets are hidden at that time.
void CalculatorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    update_tab_order();
}

void CalculatorWindow::update_tab_order() {
    // Geometry is only known once the layouts have run, outer ones first.
    if (QLayout* l = layout()) l->activate();
    for (QWidget* w : findChildren<QWidget*>())
        if (QLayout* l = w->layout()) l->activate();
    QList<QWidget*> order;
    reading_order(this, &order);
    // Each call puts the second widget right after the first, so the pairs have to run from front
    // to back for the chain to hold.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

bool CalculatorWindow::eventFilter(QObject* watched, QEvent* event) {
    // update_errors() judges active fields only, so enabling or greying a field can change the
    // verdict though no text has changed. The event is not consumed: the field still has to react
    // to it.
    if (event->type() == QEvent::EnabledChange && qobject_cast<NumberField*>(watched)) {
        update_errors();
    } else if (is_enter(event) && watched != calculate_button_) {
        // A combo box with its list open keeps Enter for the list.
        auto* combo = qobject_cast<QComboBox*>(watched);
        if (!combo || !combo->view()->isVisible()) {
            // The outcome is dropped because save() reports it in the status line. Enter is
            // consumed either way, so the field does not act on it as well.
            calculate();
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // Ctrl+C in a text field with nothing selected copies the result:
        // the field claims the key and the window acts on it.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (edit && key->matches(QKeySequence::Copy) && !edit->hasSelectedText()) {
            // Qt sends ShortcutOverride before the key press. Accepting it keeps the window's own
            // shortcut from firing, so the message is copied once, on the KeyPress that follows.
            // With text selected neither event is caught here and the field copies its selection
            // as usual.
            event->accept();
            if (event->type() == QEvent::KeyPress && host_builds_customer_messages(host_))
                copy_to_max();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds the whole list on each call and returns true when it is empty. Greyed fields are left
// out, so a bad number in one of them does not block a calculation. The status line is not
// touched; callers set it.
bool CalculatorWindow::update_errors() {
    QStringList lines;
    for (NumberField* field : form_->active_fields())
        if (!field->is_valid())
            lines << QStringLiteral("%1: %2").arg(field->name(), field->error());
    lines << form_->form_errors();
    // The sign is put before the first line by hand and before the others by the separator, so two
    // errors give two lines with a sign each.
    errors_label_->setText(lines.isEmpty() ? QString()
                                           : QStringLiteral("⚠️ ") +
                                                 lines.join(QStringLiteral("\n⚠️ ")));
    errors_label_->setVisible(!lines.isEmpty());
    return lines.isEmpty();
}

void CalculatorWindow::set_status(const QString& text, const QString& colour) {
    status_label_->setText(text);
    status_label_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour));
}

namespace {

// Whether every number in `value`, at any depth, is finite.
bool finite_throughout(const Json& value) {
    // A list of values still to visit replaces recursion, so deep nesting costs no call stack. The
    // pointers stay valid because nothing here changes the tree.
    std::vector<const Json*> todo{&value};
    while (!todo.empty()) {
        const Json* v = todo.back();
        todo.pop_back();
        // Only floating-point values can be infinite or not a number. JSON can write neither, so
        // such a figure could not be read back from a saved record.
        if (v->is_number_float() && !std::isfinite(v->get<double>())) return false;
        if (v->is_structured())
            for (const Json& item : *v) todo.push_back(&item);
    }
    return true;
}

}  // namespace

bool CalculatorWindow::calculate() {
    return save(false);
}
bool CalculatorWindow::add_to_favorites() {
    return save(true);
}

// Returns true when the figures are shown and the store holds their record, even if writing it to
// disk failed. Bad fields, numbers that are not finite, a refused record and an exception all
// return false, which stops a copy or export that asked for a recalculation.
bool CalculatorWindow::save(bool favourite) {
    // Button signals and eventFilter() lead here, and Qt does not support exceptions passing
    // through its event loop, so all of them end in the status line.
    try {
        if (!update_errors()) {
            for (NumberField* field : form_->active_fields())
                if (!field->is_valid()) {
                    // The first bad field gets the focus. When only form_errors() objects, no
                    // field is invalid and the focus stays where it was.
                    field->setFocus();
                    break;
                }
            set_status(QStringLiteral("❌ Не рассчитано и не сохранено: исправьте отмеченные поля"),
                       QLatin1String(RED));
            return false;
        }
        const Calculation outcome = form_->calculate();
        if (!finite_throughout(outcome.params)) {
            // Fields far out of range can overflow a figure to infinity or
            // make it no number at all: such a calculation is never saved.
            showing_result_ = false;
            // With the earlier record dropped too, copying asks for a calculation first instead of
            // sending the previous one's figures.
            last_saved_.reset();
            set_status(QStringLiteral("❌ Не сохранено: числа слишком велики для расчёта, "
                                      "проверьте поля"),
                       QLatin1String(RED));
            return false;
        }
        // Set before saving, because the figures match the fields whether or not the store takes
        // them: an export goes ahead without a question even after a failed save.
        showing_result_ = true;
        // Undoes the greying that load_calculation() leaves behind when it could not show a
        // re-opened record's figures.
        form_->results()->setEnabled(true);
        form_->calculated_by_user(outcome);
        Record record = make_record();
        (*record)["module"] = display_name_.toStdString();
        (*record)["description"] = outcome.description.toStdString();
        (*record)["result"] = outcome.result.toStdString();
        (*record)["params"] = outcome.params;

        const SavedCalculation saved = save_calculation(host_, record, favourite);
        // There are three outcomes: no record, a record with an error text, and a record without
        // one. Only the first returns false, since the other two leave something for copy_to_max()
        // to send.
        if (!saved.record) {
            last_saved_.reset();  // the figures shown were never saved
            set_status(
                QStringLiteral("⚠️ Рассчитано, но не сохранено: ") +
                    saved.error,
                QLatin1String(AMBER));
            return false;
        }
        // Copy acts on what the store keeps, on disk or not: the lists show
        // it until the program ends.
        last_saved_ = saved.record;
        if (!saved.error.isEmpty()) {
            set_status(QStringLiteral("❌ Рассчитано, но не сохранено на диск: ") + saved.error,
                       QLatin1String(RED));
            return true;
        }
        QString text = QStringLiteral("✅ Сохранено в историю");
        if (favourite)
            text = saved.new_favourite ? QStringLiteral("⭐ Сохранено в историю и избранное")
                                       : QStringLiteral("⭐ Уже в избранном");
        const QString date = text_field(saved.record, "date");
        if (!date.isEmpty()) text += QStringLiteral(" · ") + date;
        set_status(text, QLatin1String(GREEN));
        return true;
    } catch (const std::exception& e) {
        set_status(QStringLiteral("❌ Ошибка: ") + QString::fromUtf8(e.what()), QLatin1String(RED));
    } catch (...) {
        set_status(QStringLiteral("❌ Ошибка расчёта"), QLatin1String(RED));
    }
    return false;
}

// A yes runs calculate(), which saves a new record and replaces last_saved_. Callers must
// therefore fetch the record or the report after this call, not before it.
bool CalculatorWindow::figures_are_current() {
    if (showing_result_) return true;
    const auto answer =
        QMessageBox::question(this, QStringLiteral("Данные изменены"), STALE_FIGURES,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    return answer == QMessageBox::Yes && calculate();
}

void CalculatorWindow::copy_to_max() {
    // This is null before the first calculation, and also after one that could not be stored or a
    // re-opened record that could not be shown.
    if (!last_saved_) {
        QMessageBox::information(this, QStringLiteral("Инфо"), CALCULATE_FIRST);
        return;
    }
    // Never the figures of a calculation the screen no longer shows.
    if (!figures_are_current()) return;
    const std::optional<QString> message = customer_message(host_, last_saved_);
    // With no message the clipboard keeps what it held.
    if (!message) return;
    QApplication::clipboard()->setText(*message);
    QMessageBox::information(this, QStringLiteral("Готово"),
                             QStringLiteral("✅ Сообщение скопировано в буфер обмена\n"
                                            "Откройте Max и вставьте (Ctrl+V)\n"
                                            "\n"
                                            "Отправляется самый дорогой вариант для заказчика."));
}

void CalculatorWindow::export_report() {
    if (!report_writer_available()) return;
    std::optional<Report> report;
    try {
        // Fetched before any question about stale figures, so that a form with nothing to export
        // gives the hint at once. A form that throws here counts as having no report.
        report = form_->report();
    } catch (...) {
    }
    if (!report) {
        QMessageBox::information(this, QStringLiteral("Инфо"), CALCULATE_FIRST);
        return;
    }
    // figures_are_current() makes this test too, but here it also tells whether the report above
    // is out of date: after a recalculation it has to be fetched again.
    if (!showing_result_) {
        if (!figures_are_current()) return;
        report = form_->report();
        if (!report) return;
    }
    // The dialog opens in the exports folder inside script_dir if there is one, else in script_dir
    // itself, else in the home folder. A host that is gone or has no such property gives an empty
    // path and so the home folder.
    QString folder = host_ ? host_->property("script_dir").toString() : QString();
    if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("exports"))).isDir())
        folder = QDir(folder).filePath(QStringLiteral("exports"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    // The time to the second keeps exports made at different moments from proposing the same name,
    // and the C locale keeps its digits plain in any system language.
    const QString proposed = QDir(folder).filePath(
        form_->report_file_stem() + QLatin1Char('_') +
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd_HHmmss")) +
        QStringLiteral(".xlsx"));
    const QString caption = QStringLiteral("📊 Экспорт в Excel");
    const QString filter = QStringLiteral("Excel (*.xlsx)");
    if (!ask_) keep_qt_settings_usable();  // Qt's dialog reads its settings file
    // When ask_ is set it takes the place of Qt's file dialog. An empty path from either one ends
    // the export with nothing written.
    QString path = ask_ ? ask_(this, caption, proposed, filter)
                        : QFileDialog::getSaveFileName(this, caption, proposed, filter);
    if (path.isEmpty()) return;
    // A typed "may" becomes "may.xlsx" and "may.xls" becomes "may.xls.xlsx", while "MAY.XLSX"
    // stays as it is.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    QString error;
    if (write_report(*report, path, &error))
        QMessageBox::information(
            this, QStringLiteral("Готово"),
            QStringLiteral("✅ Отчёт сохранён:\n") + QDir::toNativeSeparators(path));
    else
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("❌ ") + error);
}

// The order of steps matters. Marks from an earlier load are cleared first, then the number fields
// are reset, and only then are the saved params laid over them, so what was typed before does not
// linger where the record has no value.
void CalculatorWindow::load_calculation(const tronvel::Record& record) {
    try {
        // Whatever was saved before is not what this window shows any more;
        // its figures stay greyed until the re-opened record's are shown.
        last_saved_.reset();
        form_->results()->setEnabled(false);
        const QList<QWidget*> widgets = form_->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            // Only widgets marked by an earlier load lose their style and tooltip; the others may
            // carry their own.
            if (not_restored(w)) {
                w->setStyleSheet(QString());
                w->setToolTip(QString());
            }
            clear_not_restored(w);
        }
        form_->reset_fields();
        // A null record, or one whose params are absent or not an object, is no error: the fields
        // stay as reset and the steps below run on them.
        if (record && record->is_object()) {
            auto params = record->find("params");
            if (params != record->end() && params->is_object()) form_->restore(*params);
        }
        // Set here even if no field reported a change, as when the record equals what was already
        // typed: the results have not been calculated for it yet.
        showing_result_ = false;
        // Fields that could not take what was saved: marked, named, and the
        // figures are not passed off as the saved calculation's.
        QStringList missed;
        for (QWidget* w : widgets) {
            const auto stored = not_restored(w);
            if (!stored) continue;
            auto* field = qobject_cast<NumberField*>(w);
            // A widget that is not a number field is named by its accessible name, or by its
            // object name when it has none.
            QString name = field                            ? field->name()
                           : !w->accessibleName().isEmpty() ? w->accessibleName()
                                                            : w->objectName();
            missed << QStringLiteral("%1 (сохранено: %2)").arg(name, stored.value());
            const QString why =
                QStringLiteral("⚠️ Не восстановлено: сохранено «%1»")
                    .arg(*stored);
            // An invalid number field keeps its own tooltip with the reason added on a new line;
            // on other widgets the reason stands alone. The border below is likewise only for
            // widgets whose present value would pass as good.
            w->setToolTip(field && !field->is_valid() ? field->toolTip() + QLatin1Char('\n') + why
                                                      : why);
            if (!field || field->is_valid())
                w->setStyleSheet(
                    QStringLiteral("border: 2px solid %1; padding: 0px; border-radius: 3px;")
                        .arg(QLatin1String(AMBER)));
        }
        if (!missed.isEmpty()) {
            // Called for the list of errors alone. Its result does not matter, because a value
            // that was not restored ends the load even when the fields are valid: the results stay
            // greyed and there is no record to copy.
            update_errors();
            set_status(QStringLiteral("⚠️ Не восстановлены поля: ") +
                           missed.join(QStringLiteral("; ")) +
                           QStringLiteral(". Проверьте отмеченные поля и нажмите «🧮 "
                                          "Рассчитать»"),
                       QLatin1String(AMBER));
            return;
        }
        if (update_errors()) {
            // The form is called directly, since the window's own calculate() would store the
            // re-opened calculation a second time and report it to calculated_by_user().
            form_->calculate();  // shown, not saved
            // Set only once the form has calculated: if it throws, the flag stays false, the
            // results stay greyed and no record is kept for copying.
            showing_result_ = true;
            form_->results()->setEnabled(true);
            last_saved_ = record;  // copy sends the re-opened record's own message
            const QString date = text_field(record, "date");
            set_status(date.isEmpty() ? QStringLiteral("📂 Открыт сохранённый расчёт")
                                      : QStringLiteral("📂 Открыт сохранённый расчёт от ") + date,
                       QStringLiteral("#1976D2"));
        } else {
            set_status(
                QStringLiteral(
                    "⚠️ Открытый расчёт требует исправлений"),
                QLatin1String(AMBER));
        }
    } catch (const std::exception& e) {
        qWarning("%s: load_calculation: %s", qUtf8Printable(display_name_), e.what());
    } catch (...) {
        qWarning("%s: load_calculation failed", qUtf8Printable(display_name_));
    }
}

}  // namespace tronvel::kit
