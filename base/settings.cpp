/*
 * Supplies the program's fixed texts and addresses, some of them from build-time macros, and holds
 * the flag that tells whether Excel export can be used.
 */
#include "base/settings.h"

#include "build_config.h"

namespace tronvel::settings {

QString site_address() {
    return QStringLiteral(TRONVEL_SITE_ADDRESS);
}
QString community_url() {
    return QStringLiteral(TRONVEL_COMMUNITY_URL);
}
// The address must be a bare host name, since the scheme is put in front here.
QString site_url() {
    return QStringLiteral("https://") + site_address();
}

QString maker_notice() {
    return QStringLiteral("© 2026 Velkaro · Тронвел — сделано для перевозчиков");
}

QString spreadsheet_library() {
    return QStringLiteral("libxlsxwriter");
}
QString spreadsheet_install_command() {
#ifdef Q_OS_WIN
    return QStringLiteral("vcpkg install libxlsxwriter");
#else
    return QStringLiteral("sudo apt install libxlsxwriter-dev");
#endif
}

}  // namespace tronvel::settings

namespace tronvel {
// Starts with the build's answer; fix_excel_availability overwrites it during start-up.
bool EXCEL_AVAILABLE = TRONVEL_HAVE_XLSXWRITER != 0;
bool spreadsheet_writer_built_in() {
    return TRONVEL_HAVE_XLSXWRITER != 0;
}
}  // namespace tronvel
