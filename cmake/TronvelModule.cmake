# tronvel_add_module(<target> NAME <folder> SOURCES <files...> [OUTPUT_DIR <dir>])
#
# Builds a Тронвел plug-in module. The library lands in
# <OUTPUT_DIR>/<folder>/module.so (.dll, .dylib), by default in
# ${CMAKE_BINARY_DIR}/modules, where the shell looks for it.
function(tronvel_add_module target)
  cmake_parse_arguments(ARG "" "NAME;OUTPUT_DIR" "SOURCES" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${target})
  endif()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${CMAKE_BINARY_DIR}/modules)
  endif()
  add_library(${target} MODULE ${ARG_SOURCES})
  find_package(Qt5 REQUIRED COMPONENTS Core Widgets)
  target_link_libraries(${target} PRIVATE tronvel_sdk Qt5::Core Qt5::Widgets)
  set_target_properties(${target} PROPERTIES
    AUTOMOC ON
    PREFIX ""
    OUTPUT_NAME module
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}/${ARG_NAME}
    RUNTIME_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}/${ARG_NAME})
endfunction()
