// The module's built-in help: how to use it and the scoring model written
// out with every weight, so that a haulier can check a figure by hand.
#pragma once

#include <QString>

namespace ordium {

class HelpText {
public:
    // Rich text for a text browser. The weights, the reference and the
    // example's figures come from the model itself, so the help cannot
    // drift from what the window computes.
    static QString html();
};

}  // namespace ordium
