// Linked only into tronvel_under_test, the start-up test's copy of the
// program: it builds the user root on TRONVEL_TEST_HOME. The shipped
// program has no such way in.
#include <QtGlobal>

#include "base/user_folders.h"

namespace {

const bool home_set = [] {
    const QString home = qEnvironmentVariable("TRONVEL_TEST_HOME");
    if (!home.isEmpty()) tronvel::testing::set_home_folder(home);
    return true;
}();

}  // namespace
