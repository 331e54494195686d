#pragma once

#include <QString>
#include <QStringList>

namespace tronvel {

// The user root folder: home, then `Documents`, then `Тронвел`.
QString user_root_folder();
// The plug-in folder: `modules` beside the executable.
QString default_modules_folder();
// The user's own plug-in folder: `Тронвел/modules` in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share; on Windows %APPDATA%). Not created.
QString user_modules_folder();
// The folders named in TRONVEL_MODULE_PATH (separated as PATH is), in order.
QStringList environment_module_folders();

namespace testing {
// For tests only: builds the user root on `home` instead of the user's own
// home folder (an empty text gives that back). Windows takes the home folder
// from the account, not from HOME, so tests cannot isolate themselves through
// the environment; nothing in the shipped program calls this.
void set_home_folder(const QString& home);
}  // namespace testing

}  // namespace tronvel

// Creates logs, exports, data and temp under the user root folder, logs five
// lines and returns the root folder's path.
QString ensure_directories();
