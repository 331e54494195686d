#pragma once

#include <QString>

namespace tronvel::style {

// The style sheet rules of a filled button: white text on `background`, no
// border, `hover` under the mouse, and a dark frame while it has the
// keyboard focus (Qt's own focus mark is lost on a filled button).
// `selector` picks the buttons ("QPushButton", "QPushButton#row_open");
// `declarations` adds the rest of the normal state (radius, font, padding).
QString filled_button(const QString& selector, const char* background, const char* hover,
                      const QString& declarations);

// The frame that marks keyboard focus, shared by every button look.
inline constexpr const char* FOCUS_FRAME = "border: 3px solid #1a2a3a;";

}  // namespace tronvel::style
