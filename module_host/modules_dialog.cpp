// Placeholder: the real dialog replaces this file.
#include "module_host/modules_dialog.h"
ModulesDialog::ModulesDialog(QWidget* mw) : BaseDialog(mw), main_window(mw) {}
void ModulesDialog::setup_ui() {}
void ModulesDialog::load_modules() {}
void ModulesDialog::on_module_toggled(int) {}
void ModulesDialog::refresh_modules() {}
