#pragma once

#include <QString>

namespace tronvel {

// The user root folder: home, then `Documents`, then `Тронвел`.
QString user_root_folder();
// The plug-in folder: `modules` beside the executable.
QString default_modules_folder();

}  // namespace tronvel

// Creates logs, exports, data and temp under the user root folder, logs five
// lines and returns the root folder's path.
QString ensure_directories();
