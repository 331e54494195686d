#pragma once

#include <tronvel/kit/report.h>
#include <tronvel/module_sdk.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPushButton;
#include <optional>

namespace tronvel::kit {

class NumberField;

// What one calculation saves: the record's own fields.
struct Calculation {
    QString description;
    QString result;
    Json params = Json::object();
};

// The part of a calculator that is the module's own: its fields and how it
// turns them into results. The window around it (CalculatorWindow) checks
// the fields, saves, restores, copies and exports.
//
// Every NumberField among the form's children counts while it is enabled:
// disable the fields that the current choices make irrelevant.
class CalculatorForm : public QWidget {
    Q_OBJECT

public:
    explicit CalculatorForm(QWidget* parent = nullptr);

    // Where the form shows its results; the window places it beside the form.
    QWidget* results() const { return results_; }

    // The number fields that count now.
    QList<NumberField*> active_fields() const;

    // Checks across fields (no tariff chosen, say); empty when all is well.
    virtual QStringList form_errors() const { return {}; }

    // Called only when every active field and form_errors() are fine: works
    // the figures out, shows them in results() and returns what to save.
    // write_fields() of <tronvel/kit/params.h> puts the keyed fields in the
    // params; the form adds what it works out.
    virtual Calculation calculate() = 0;

    // Called after calculate() when the user asked for the calculation
    // ("🧮 Рассчитать", "⭐ В избранное"), never when a saved one is
    // re-opened: the place for a form's own bookkeeping of what the user worked out.
    virtual void calculated_by_user(const Calculation&) {}

    // Back to the defaults; the base resets every number field. Forms with
    // other widgets reset those too and call the base.
    virtual void reset_fields();

    // Fills the fields from a saved record's params, after reset_fields().
    // The base restores every keyed field (set_key() in <tronvel/kit/params.h>);
    // a form with widgets of its own fills those with the restore_* helpers:
    // a key missing or of the wrong kind must leave its field at the default.
    virtual void restore(const Json& params);

    // The workbook of the last calculation; nothing before the first one.
    virtual std::optional<Report> report() const { return std::nullopt; }

    // The start of the workbook's proposed file name.
    virtual QString report_file_stem() const { return QStringLiteral("tronvel_report"); }

    // Buttons of the form's own that belong in the window's action row, right
    // after "📋 Копировать в Max" (a copy of the result alone, say). Add them
    // in the form's constructor; the window takes them over.
    void add_action(QPushButton* button) { actions_ << button; }
    const QList<QPushButton*>& actions() const { return actions_; }

private:
    QWidget* results_;
    QList<QPushButton*> actions_;
};

}  // namespace tronvel::kit
