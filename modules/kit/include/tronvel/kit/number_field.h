#pragma once

#include <tronvel/kit/number_parse.h>

#include <QLineEdit>
#include <QString>
#include <optional>

namespace tronvel::kit {

// A line edit for one number (not a spin box, which refuses a point under
// the Russian locale). It checks its text as the user types: a wrong entry
// gets a red frame and the reason in its tooltip, and value() is empty, so
// nothing can be computed from it.
class NumberField : public QLineEdit {
    Q_OBJECT

public:
    // `name` is how the form's error line calls the field.
    NumberField(const QString& name, const NumberRule& rule, double default_value,
                QWidget* parent = nullptr);

    QString name() const { return name_; }
    const NumberRule& rule() const { return rule_; }
    double default_value() const { return default_value_; }

    // The number, or nothing while the entry is wrong.
    std::optional<double> value() const;
    bool is_valid() const { return check_.ok; }
    // Why the entry is refused; empty when it is fine.
    QString error() const { return check_.error; }

    void set_value(double value);
    // Another rule for the same field (a load in tonnes or in cubic metres);
    // the text is checked again.
    void set_rule(const NumberRule& rule);
    void reset() { set_value(default_value_); }

signals:
    // After every change of the text, with the verdict on it.
    void checked(bool valid);

private:
    void recheck();

    QString name_;
    NumberRule rule_;
    double default_value_;
    NumberCheck check_;
};

}  // namespace tronvel::kit
