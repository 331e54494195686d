// Placeholder: the real help window replaces this file.
#include "shell/help_window.h"
HelpWindow::HelpWindow(QWidget* parent) : BaseDialog(parent) {}
QString HelpWindow::document() { return {}; }
void HelpWindow::setup_ui() {}
