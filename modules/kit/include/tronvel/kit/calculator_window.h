#pragma once

#include <tronvel/kit/calculator_form.h>
#include <tronvel/module_sdk.h>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace tronvel::kit {

// A calculator's window: the form, its results, and the action row
// "🧮 Рассчитать", "⭐ В избранное", "📋 Копировать в Max",
// "📊 Экспорт в Excel". It is also the module's `widget`: the shell hands
// re-opened records to its load_calculation.
class CalculatorWindow : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `form`. `host` is the shell's host handle (may be
    // null in tests: nothing is saved then).
    CalculatorWindow(QObject* host, const QString& display_name, CalculatorForm* form,
                     QWidget* parent = nullptr);

    CalculatorForm* form() const { return form_; }
    QString display_name() const { return display_name_; }

    // The calculation on screen: the record this window saved last, as the
    // store holds it (with its `id` and `date`), or the record re-opened;
    // null before either.
    Record last_saved() const { return last_saved_; }

    // Asks where to save the workbook, like QFileDialog::getSaveFileName
    // (the default); an empty answer cancels.
    using SaveFileDialog = std::function<QString(QWidget* parent, const QString& caption,
                                                 const QString& proposed, const QString& filter)>;
    void set_save_file_dialog(SaveFileDialog ask) { ask_ = std::move(ask); }

    // Puts every field back from the record's params, shows the figures and
    // saves nothing. Never throws.
    Q_INVOKABLE void load_calculation(const tronvel::Record& record);

public slots:
    // "🧮 Рассчитать": computes, shows and adds to the history. False when
    // a field is wrong or the host kept nothing; a save that did not reach
    // the disk is true, and the window says it is not saved.
    bool calculate();
    // "⭐ В избранное": the same, then makes it a favourite.
    bool add_to_favorites();
    // "📋 Копировать в Max" and Ctrl+C: the shell's message of last_saved();
    // after an edit, offers to recalculate first.
    void copy_to_max();
    // "📊 Экспорт в Excel": the form's report of the last calculation.
    void export_report();

    // Tab follows the layout: rows top to bottom, each left to right. Done
    // at every show; call it after moving fields about while shown.
    void update_tab_order();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool save(bool favourite);
    // True when the figures shown are those of the fields; after an edit,
    // offers to recalculate and is true only when that succeeded.
    bool figures_are_current();
    // Shows what is wrong under the form; true when nothing is.
    bool update_errors();
    void set_status(const QString& text, const QString& colour);

    QPointer<QObject> host_;
    QString display_name_;
    CalculatorForm* form_;
    QLabel* errors_label_;
    QLabel* status_label_;
    QPushButton* calculate_button_;
    QPushButton* favorite_button_;
    QPushButton* copy_button_;
    QPushButton* export_button_;
    Record last_saved_;
    SaveFileDialog ask_;
    bool showing_result_ = false;  // the results are those of the fields as they stand
};

}  // namespace tronvel::kit
