// Placeholder: the real main page replaces this file.
#include "shell/main_window.h"
void MainWindow::load_main_content() {}
void MainWindow::open_calculation(const tronvel::Record&) {}
void MainWindow::activate_module_window(QObject*) {}
