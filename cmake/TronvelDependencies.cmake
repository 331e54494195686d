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
#
# Nothing links it: the export and the kit load it at their first workbook
# (sdk/tronvel/spreadsheet_writer.h), so that no start pays for it and the
# crypto and zip libraries it brings. tronvel_xlsxwriter carries its header
# and TRONVEL_XLSXWRITER_FILE, the file name the system loads it by;
# TRONVEL_XLSXWRITER_LIBRARY_FILE is the library that was found.
set(TRONVEL_HAVE_XLSXWRITER 0)
if(TRONVEL_WITH_XLSXWRITER)
  add_library(tronvel_xlsxwriter INTERFACE)
  set(xlsx_library "")
  set(xlsx_includes "")
  find_package(xlsxwriter CONFIG QUIET)
  if(TARGET xlsxwriter::xlsxwriter)
    foreach(property IMPORTED_IMPLIB_RELEASE IMPORTED_IMPLIB IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION)
      get_target_property(location xlsxwriter::xlsxwriter ${property})
      if(location AND NOT xlsx_library)
        set(xlsx_library "${location}")
      endif()
    endforeach()
    get_target_property(xlsx_includes xlsxwriter::xlsxwriter INTERFACE_INCLUDE_DIRECTORIES)
  endif()
  if(NOT xlsx_library)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(XLSXWRITER QUIET xlsxwriter)
    endif()
    foreach(library IN LISTS XLSXWRITER_LINK_LIBRARIES)
      get_filename_component(library_name "${library}" NAME)
      if(library_name MATCHES "xlsxwriter" AND NOT xlsx_library)
        set(xlsx_library "${library}")
        set(xlsx_includes "${XLSXWRITER_INCLUDE_DIRS}")
      endif()
    endforeach()
  endif()
  if(NOT xlsx_library)
    find_path(TRONVEL_XLSXWRITER_INCLUDE_DIR xlsxwriter.h)
    find_library(TRONVEL_XLSXWRITER_LIBRARY NAMES xlsxwriter libxlsxwriter)
    if(TRONVEL_XLSXWRITER_INCLUDE_DIR AND TRONVEL_XLSXWRITER_LIBRARY)
      set(xlsx_library "${TRONVEL_XLSXWRITER_LIBRARY}")
      set(xlsx_includes "${TRONVEL_XLSXWRITER_INCLUDE_DIR}")
    endif()
  endif()
  if(NOT xlsx_library)
    message(FATAL_ERROR
      "libxlsxwriter was not found (no CMake package, no pkg-config module, no "
      "xlsxwriter.h with its library). Install libxlsxwriter-dev (Debian) or "
      "libxlsxwriter (vcpkg), or configure with -DTRONVEL_WITH_XLSXWRITER=OFF "
      "to build without the workbook export.")
  endif()
  if(xlsx_library MATCHES "\\.a$" AND NOT xlsx_library MATCHES "\\.dll\\.a$")
    message(FATAL_ERROR "libxlsxwriter must be a shared library (found ${xlsx_library}): "
      "the export loads it at run time.")
  endif()
  set(TRONVEL_XLSXWRITER_LIBRARY_FILE "${xlsx_library}")
  tronvel_spreadsheet_writer_definitions(tronvel_xlsxwriter INTERFACE "${xlsx_library}"
    TRONVEL_XLSXWRITER_FILE)
  if(xlsx_includes)
    target_include_directories(tronvel_xlsxwriter INTERFACE ${xlsx_includes})
  endif()
  set(TRONVEL_HAVE_XLSXWRITER 1)
  unset(xlsx_library)
  unset(xlsx_includes)
endif()
message(STATUS "libxlsxwriter available: ${TRONVEL_HAVE_XLSXWRITER} (${TRONVEL_XLSXWRITER_FILE}, loaded at the first workbook)")
