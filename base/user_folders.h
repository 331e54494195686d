#pragma once

#include <QString>

namespace tronvel {

// The user root folder: home, then `Documents`, then `Тронвел`.
QString user_root_folder();
// The plug-in folder: `modules` beside the executable.
QString default_modules_folder();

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
