// Placeholder: the real manager replaces this file.
#include "module_host/module_manager.h"
#include <QWidget>
ModuleManager::ModuleManager(QWidget* mw, const QString& path) : QObject(mw), main_window(mw), modules_path(path) {}
int ModuleManager::scan_modules() { return 0; }
QObject* ModuleManager::load_single_module(const QString&) { return nullptr; }
void ModuleManager::register_module(QObject*) {}
void ModuleManager::update_modules_label() {}
