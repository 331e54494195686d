#pragma once

#include <QString>

// The fixed values and settings of the system, read in this one place.
namespace tronvel::settings {

inline constexpr const char* VERSION = "0.3.0";

// A bare host name; customer messages show it as is, the Help menu opens it
// with https in front.
QString site_address();
// A complete web address.
QString community_url();
// The site as a secure web link.
QString site_url();

// The maker's notice at the foot of the splash and the main page.
QString maker_notice();

// The spreadsheet writer this build uses, and how to install it.
QString spreadsheet_library();
QString spreadsheet_install_command();

}  // namespace tronvel::settings

namespace tronvel {
// True when the spreadsheet writer with its cell styling can be used. Fixed
// once at start-up from the build; tests may switch it.
extern bool EXCEL_AVAILABLE;
// The build's answer, which start-up copies into EXCEL_AVAILABLE.
bool spreadsheet_writer_built_in();
}  // namespace tronvel
