# CPack: `cpack -G DEB` in the build folder (scripts/package) makes
#   tronvel      the program and its bundled modules
#   tronvel-dev  the SDK: headers, the module kit, the CMake package
# On Windows the same rules make an NSIS installer (docs/windows.md).
set(CPACK_PACKAGE_NAME tronvel)
set(CPACK_PACKAGE_VENDOR Velkaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velkaro <team@${TRONVEL_SITE_ADDRESS}>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Tronvel)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_COMPONENT_RUNTIME_DISPLAY_NAME "Тронвел")
set(CPACK_COMPONENT_DEV_DISPLAY_NAME "SDK для модулей")
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_DEV_DISABLED ON)

# Debian.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${TRONVEL_SITE_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Found at run time, not linked: the colour emoji of the texts and Qt's own
# Russian strings (standard buttons, the file dialog).
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME tronvel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-noto-color-emoji, qttranslations5-l10n")
# The first line is the synopsis, the rest the long description, laid out
# as the control file wants it (no summary of the whole project is set: CPack
# would put it in front of both packages).
string(CONCAT CPACK_DEBIAN_RUNTIME_DESCRIPTION
  "road haulage calculators and two games in one window\n"
  "Тронвел is a one-window desktop program with a Russian interface for\n"
  "road hauliers. Its plug-in modules, freight calculators and two small\n"
  "games, are shown as cards on its main page. It keeps the newest 50\n"
  "calculations and any number of favourites, re-opens a calculation in the\n"
  "module that made it, exports both lists to an .xlsx workbook and turns a\n"
  "calculation into a customer message on the clipboard.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME tronvel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "qtbase5-dev (>= 5.15), nlohmann-json3-dev, cmake (>= 3.16)")
if(TRONVEL_HAVE_XLSXWRITER)
  string(APPEND CPACK_DEBIAN_DEV_PACKAGE_DEPENDS ", libxlsxwriter-dev, pkg-config")
endif()
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
  "SDK for writing Тронвел modules\n"
  "The headers of the plug-in interface, the module kit that the bundled\n"
  "calculators are built on, and the CMake package: find_package(Tronvel)\n"
  "gives the function tronvel_add_module and the targets Tronvel::sdk and\n"
  "Tronvel::kit.")

# Windows.
set(CPACK_NSIS_DISPLAY_NAME "Тронвел")
set(CPACK_NSIS_PACKAGE_NAME "Тронвел ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALLED_ICON_NAME tronvel.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/icons/ru.tronvel.Tronvel.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/icons/ru.tronvel.Tronvel.ico)
set(CPACK_PACKAGE_EXECUTABLES tronvel "Тронвел")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)

include(CPack)
