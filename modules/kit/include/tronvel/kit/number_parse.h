#pragma once

// Reading numbers the way a Russian user types them: "1 234,5", "1234.5",
// "1234,5", groups split by ordinary or non-breaking spaces. No widgets.

#include <QString>
#include <limits>

namespace tronvel::kit {

// What a field accepts. The defaults: any number from 0 up.
struct NumberRule {
    double minimum = 0.0;
    double maximum = std::numeric_limits<double>::max();
    bool integer = false;
    // True: the minimum itself is refused (a density of 0, say).
    bool above_minimum = false;
    // True: an empty entry is allowed and reads as `empty_value`.
    bool optional = false;
    double empty_value = 0.0;
    // The named range this rule is (see ranges.h), and the unit its
    // refusals name ("км"); both may be empty.
    const char* range = "";
    QString unit;

    static NumberRule any() {
        NumberRule r;
        r.minimum = -std::numeric_limits<double>::max();
        return r;
    }
    static NumberRule positive() {
        NumberRule r;
        r.above_minimum = true;
        return r;
    }
    static NumberRule whole(double minimum = 0.0) {
        NumberRule r;
        r.minimum = minimum;
        r.integer = true;
        return r;
    }
    NumberRule& up_to(double max) {
        maximum = max;
        return *this;
    }
};

struct NumberCheck {
    bool ok = false;
    double value = 0.0;
    QString error;  // why it is refused, for the tooltip and the form
};

// What the rule accepts, in words: "от 0,1 до 10 т/м³", "больше 0 и не
// больше 20 000 км".
QString range_text(const NumberRule& rule);

// The number in `text`, or the reason it is not one the rule accepts.
NumberCheck check_number(const QString& text, const NumberRule& rule);

// A value as the field shows it: shortest digits, a comma before decimals,
// no grouping, the minus sign "−" ("1234,5", "25", "−0,75").
QString field_text(double value);

}  // namespace tronvel::kit
