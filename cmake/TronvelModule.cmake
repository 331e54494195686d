# tronvel_add_module(<target> NAME <folder> SOURCES <files...> [OUTPUT_DIR <dir>] [INSTALL])
# tronvel_add_module_library(<target> SOURCES <files...> [LINK <libraries...>])
#
# Builds a Тронвел plug-in module. The library lands in
# <OUTPUT_DIR>/<folder>/module.so (.dll, .dylib), by default in
# ${CMAKE_BINARY_DIR}/modules. With INSTALL, `cmake --install` puts it into
# ${Tronvel_MODULES_DIR}/<folder>, the per-user modules folder of the user
# who builds it, where the shell finds it at its next start.
#
# Works inside the shell's build and in a module's own project alike: an
# installed SDK brings it with find_package(Tronvel); from a source tree,
# include this file from the SDK folder and the header-only SDK target is
# made here.
#
# Every module is recorded in the global property TRONVEL_MODULES as
# "<target>|<folder>|<output dir>", so that the shell's build can install the
# ones it bundles without a list of its own.
set(TRONVEL_SDK_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# The per-user modules folder, as the shell computes it.
if(NOT DEFINED Tronvel_MODULES_DIR)
  if(WIN32)
    file(TO_CMAKE_PATH "$ENV{APPDATA}" tronvel_user_data)
  elseif(DEFINED ENV{XDG_DATA_HOME} AND IS_ABSOLUTE "$ENV{XDG_DATA_HOME}")
    set(tronvel_user_data "$ENV{XDG_DATA_HOME}")
  else()
    set(tronvel_user_data "$ENV{HOME}/.local/share")
  endif()
  set(Tronvel_MODULES_DIR "${tronvel_user_data}/Тронвел/modules")
  unset(tronvel_user_data)
endif()

# The warnings our code is built with. The shell's build sets them for its
# whole tree; in a module's own project the functions below give them to
# each target they make.
if(MSVC)
  set(TRONVEL_WARNING_FLAGS /W4)
else()
  set(TRONVEL_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow)
endif()

function(tronvel_target_warnings target)
  get_property(dir_options DIRECTORY PROPERTY COMPILE_OPTIONS)
  list(GET TRONVEL_WARNING_FLAGS 0 first)
  if(NOT first IN_LIST dir_options)
    target_compile_options(${target} PRIVATE ${TRONVEL_WARNING_FLAGS})
  endif()
endfunction()

# A static library of a module's own (its engine, its window), linked into
# the plug-in and into the module's tests. Built as the plug-in is: position-
# independent, its symbols hidden so that two modules' classes of the same
# name never bind to each other. The calling folder is on its include path.
function(tronvel_add_module_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES
    AUTOMOC ON
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  tronvel_target_warnings(${target})
endfunction()

function(tronvel_add_module target)
  cmake_parse_arguments(ARG "INSTALL" "NAME;OUTPUT_DIR" "SOURCES" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${target})
  endif()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/modules)
  endif()
  find_package(Qt5 5.15 REQUIRED COMPONENTS Core Widgets)
  # The shell's own build has tronvel_sdk, an installed SDK Tronvel::sdk.
  if(TARGET tronvel_sdk)
    set(sdk tronvel_sdk)
  elseif(TARGET Tronvel::sdk)
    set(sdk Tronvel::sdk)
  else()
    add_library(tronvel_sdk INTERFACE IMPORTED GLOBAL)
    set_target_properties(tronvel_sdk PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES ${TRONVEL_SDK_CMAKE_DIR}/../sdk
      INTERFACE_LINK_LIBRARIES Qt5::Core)
    set(sdk tronvel_sdk)
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${sdk} Qt5::Core Qt5::Widgets)
  target_compile_features(${target} PRIVATE cxx_std_17)
  tronvel_target_warnings(${target})
  # Every module defines classes of its own; hidden symbols keep two modules'
  # classes of the same name from binding to each other.
  set_target_properties(${target} PROPERTIES
    AUTOMOC ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    PREFIX ""
    OUTPUT_NAME module
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}/${ARG_NAME}
    RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}/${ARG_NAME})
  # TRONVEL_MODULE(Class, "module.json") declares the plug-in's root
  # object: moc must see it, and run again when the JSON file changes.
  set_property(TARGET ${target} APPEND PROPERTY AUTOMOC_MACRO_NAMES TRONVEL_MODULE)
  set_property(TARGET ${target} APPEND PROPERTY AUTOMOC_DEPEND_FILTERS
    TRONVEL_MODULE "[\n][ \t]*TRONVEL_MODULE[ \t]*\\([^,]*,[ \t]*\"([^\"]+)\"")
  if(ARG_INSTALL)
    install(TARGETS ${target}
      LIBRARY DESTINATION "${Tronvel_MODULES_DIR}/${ARG_NAME}" COMPONENT tronvel_user_module
      RUNTIME DESTINATION "${Tronvel_MODULES_DIR}/${ARG_NAME}" COMPONENT tronvel_user_module)
  endif()
  get_filename_component(out_dir ${ARG_OUTPUT_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set_property(GLOBAL APPEND PROPERTY TRONVEL_MODULES "${target}|${ARG_NAME}|${out_dir}")
endfunction()

# The file name under which the system loads the shared library that a
# link line names as `linked` (libfoo.so → its SONAME, an import library →
# its DLL): code that loads the library itself at run time asks for that.
function(tronvel_runtime_library_name out linked)
  get_filename_component(name "${linked}" NAME)
  if(name MATCHES "\\.dll$")
    set(${out} "${name}" PARENT_SCOPE)
    return()
  endif()
  if(name MATCHES "\\.dll\\.a$")
    if(NOT CMAKE_DLLTOOL)
      string(REGEX REPLACE "objdump$" "dlltool" CMAKE_DLLTOOL "${CMAKE_OBJDUMP}")
    endif()
    execute_process(COMMAND ${CMAKE_DLLTOOL} -I "${linked}" OUTPUT_VARIABLE dll
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed OR NOT dll)
      string(REGEX REPLACE "\\.dll\\.a$" ".dll" dll "${name}")
    endif()
    set(${out} "${dll}" PARENT_SCOPE)
    return()
  endif()
  get_filename_component(real "${linked}" REALPATH)
  set(soname "")
  if(CMAKE_OBJDUMP)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${real}" OUTPUT_VARIABLE dump ERROR_QUIET)
    string(REGEX MATCH "SONAME +([^ \n]+)" match "${dump}")
    set(soname "${CMAKE_MATCH_1}")
  endif()
  if(NOT soname)
    get_filename_component(soname "${real}" NAME)
  endif()
  set(${out} "${soname}" PARENT_SCOPE)
endfunction()

# What tronvel/spreadsheet_writer.h needs to find the writer's library,
# given the library that was found (`linked`): its file name, and where to
# look beside the system's folders. The file name goes to `out` too.
function(tronvel_spreadsheet_writer_definitions target scope linked out)
  tronvel_runtime_library_name(file "${linked}")
  target_compile_definitions(${target} ${scope} TRONVEL_XLSXWRITER_FILE="${file}")
  if(CMAKE_LIBRARY_ARCHITECTURE)
    target_compile_definitions(${target} ${scope} TRONVEL_MULTIARCH="${CMAKE_LIBRARY_ARCHITECTURE}")
  endif()
  if(NOT WIN32)
    get_filename_component(dir "${linked}" DIRECTORY)
    target_compile_definitions(${target} ${scope} TRONVEL_XLSXWRITER_DIR="${dir}")
  endif()
  set(${out} "${file}" PARENT_SCOPE)
endfunction()
