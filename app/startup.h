#pragma once

class QApplication;

namespace tronvel {

// Creates the logs folder, sends the log to tronvel.log there and to
// standard error, and writes the first two lines.
void start_logging();

// Fixes EXCEL_AVAILABLE from the build (tests pass the answer), with a
// WARNING when the spreadsheet writer is missing.
void fix_excel_availability(bool writer_available);
void fix_excel_availability();

// Loads Qt's own Russian texts (standard buttons, the file dialog) from
// Qt's translations folder or, where the program is shipped with them, the
// `translations` folder beside the executable. Without them Qt's texts stay
// English, with a WARNING. Returns whether they were loaded.
bool load_qt_translations(QApplication& app);

}  // namespace tronvel

void set_app_font(QApplication& app);
