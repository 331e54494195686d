# The libraries the shell builds on, looked up the same way on Debian and on
# a vcpkg machine: their CMake packages first, then a plain search.
#
# Gives tronvel_json_headers (nlohmann-json, for the SDK), tronvel_rapidjson
# (the reader), tronvel_xlsxwriter (the export, when TRONVEL_HAVE_XLSXWRITER),
# and TRONVEL_SDK_PACKAGES, what an installed SDK must find again.

set(TRONVEL_SDK_PACKAGES)

# nlohmann-json ships a CMake package on both; its target carries the
# include folder that a vcpkg tree needs.
find_package(nlohmann_json 3.2 CONFIG QUIET)
add_library(tronvel_json_headers INTERFACE)
if(TARGET nlohmann_json::nlohmann_json)
  target_link_libraries(tronvel_json_headers INTERFACE nlohmann_json::nlohmann_json)
  list(APPEND TRONVEL_SDK_PACKAGES nlohmann_json)
else()
  find_path(TRONVEL_NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp)
  if(NOT TRONVEL_NLOHMANN_JSON_INCLUDE_DIR)
    message(FATAL_ERROR "nlohmann/json.hpp was not found: install nlohmann-json3-dev "
                        "(Debian) or nlohmann-json (vcpkg)")
  endif()
  target_include_directories(tronvel_json_headers INTERFACE ${TRONVEL_NLOHMANN_JSON_INCLUDE_DIR})
endif()

# RapidJSON: Debian's package only sets RAPIDJSON_INCLUDE_DIRS, vcpkg's also
# makes the target `rapidjson`.
find_package(RapidJSON CONFIG QUIET)
add_library(tronvel_rapidjson INTERFACE)
if(TARGET rapidjson)
  target_link_libraries(tronvel_rapidjson INTERFACE rapidjson)
else()
  find_path(TRONVEL_RAPIDJSON_INCLUDE_DIR rapidjson/reader.h HINTS ${RAPIDJSON_INCLUDE_DIRS})
  if(NOT TRONVEL_RAPIDJSON_INCLUDE_DIR)
    message(FATAL_ERROR "rapidjson/reader.h was not found: install rapidjson-dev (Debian) "
                        "or rapidjson (vcpkg)")
  endif()
  target_include_directories(tronvel_rapidjson INTERFACE ${TRONVEL_RAPIDJSON_INCLUDE_DIR})
endif()

# libxlsxwriter: a CMake package where one is installed, pkg-config on
# Debian, else the header and the library by name. Asked for and not found
# is an error: a build must not lose the export without being told to.
set(TRONVEL_HAVE_XLSXWRITER 0)
if(TRONVEL_WITH_XLSXWRITER)
  add_library(tronvel_xlsxwriter INTERFACE)
  find_package(xlsxwriter CONFIG QUIET)
  if(TARGET xlsxwriter::xlsxwriter)
    target_link_libraries(tronvel_xlsxwriter INTERFACE xlsxwriter::xlsxwriter)
    set(TRONVEL_HAVE_XLSXWRITER 1)
  endif()
  if(NOT TRONVEL_HAVE_XLSXWRITER)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(XLSXWRITER QUIET IMPORTED_TARGET xlsxwriter)
    endif()
    if(TARGET PkgConfig::XLSXWRITER)
      target_link_libraries(tronvel_xlsxwriter INTERFACE PkgConfig::XLSXWRITER)
      set(TRONVEL_HAVE_XLSXWRITER 1)
    endif()
  endif()
  if(NOT TRONVEL_HAVE_XLSXWRITER)
    find_path(TRONVEL_XLSXWRITER_INCLUDE_DIR xlsxwriter.h)
    find_library(TRONVEL_XLSXWRITER_LIBRARY NAMES xlsxwriter libxlsxwriter)
    find_package(ZLIB QUIET)
    if(TRONVEL_XLSXWRITER_INCLUDE_DIR AND TRONVEL_XLSXWRITER_LIBRARY AND TARGET ZLIB::ZLIB)
      target_include_directories(tronvel_xlsxwriter INTERFACE ${TRONVEL_XLSXWRITER_INCLUDE_DIR})
      target_link_libraries(tronvel_xlsxwriter INTERFACE ${TRONVEL_XLSXWRITER_LIBRARY} ZLIB::ZLIB)
      set(TRONVEL_HAVE_XLSXWRITER 1)
    endif()
  endif()
  if(NOT TRONVEL_HAVE_XLSXWRITER)
    message(FATAL_ERROR
      "libxlsxwriter was not found (no CMake package, no pkg-config module, no "
      "xlsxwriter.h with its library). Install libxlsxwriter-dev (Debian) or "
      "libxlsxwriter (vcpkg), or configure with -DTRONVEL_WITH_XLSXWRITER=OFF "
      "to build without the workbook export.")
  endif()
endif()
message(STATUS "libxlsxwriter available: ${TRONVEL_HAVE_XLSXWRITER}")
