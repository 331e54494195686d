/*
 * Builds a button's style sheet from one template.
 */
#include "widgets/button_style.h"

namespace tronvel::style {

QString filled_button(const QString& selector, const char* background, const char* hover,
                      const QString& declarations) {
    // One arg call fills the markers in a single pass, so a "%1" inside declarations would stay
    // untouched.
    return QStringLiteral(
               "%1 { background-color: %2; color: white; border: none; %4 }"
               "%1:hover { background-color: %3; }"
               "%1:focus { %5 }")
        .arg(selector, QLatin1String(background), QLatin1String(hover), declarations,
             QLatin1String(FOCUS_FRAME));
}

}  // namespace tronvel::style
