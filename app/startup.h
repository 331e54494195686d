#pragma once

class QApplication;

namespace tronvel {

// Start-up steps 1 to 4: creates the logs folder, sends the log to
// tronvel.log there and to standard error, and writes the first two lines.
void start_logging();

// Start-up step 5: fixes EXCEL_AVAILABLE from the build (tests pass the
// answer), with a WARNING when the spreadsheet writer is missing.
void fix_excel_availability(bool writer_available);
void fix_excel_availability();

}  // namespace tronvel

void set_app_font(QApplication& app);
