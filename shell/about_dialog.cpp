// Placeholder: the real about dialog replaces this file.
#include "shell/about_dialog.h"
AboutDialog::AboutDialog(QWidget* parent) : BaseDialog(parent) {}
QString AboutDialog::document() { return {}; }
void AboutDialog::setup_ui() {}
