# Start-up benchmark: the bare Qt yardstick, the probe plug-in that times a
# program from inside, the seven bench modules (none of them quits) and the
# runner that starts them all side by side. Also the screenshot tool.
add_executable(startup_bare ${CMAKE_SOURCE_DIR}/bench/startup_bare.cpp)
target_link_libraries(startup_bare PRIVATE Qt5::Widgets)

add_library(startup_probe MODULE ${CMAKE_SOURCE_DIR}/bench/startup_probe.cpp)
target_link_libraries(startup_probe PRIVATE Qt5::Widgets)
set_target_properties(startup_probe PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench_plugins/generic)

foreach(folder ${TRONVEL_KNOWN_CALCULATORS} ${TRONVEL_KNOWN_GAMES})
  set(category calculators)
  if(folder IN_LIST TRONVEL_KNOWN_GAMES)
    set(category games)
  endif()
  tronvel_fixture_module(startup ${folder} KNOWN ${folder} CATEGORY ${category} FLAGS WINDOW WIDGET)
endforeach()

add_executable(startup_runner ${CMAKE_SOURCE_DIR}/bench/startup_runner.cpp)
target_link_libraries(startup_runner PRIVATE Qt5::Core)
target_include_directories(startup_runner PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/sdk)
target_compile_definitions(startup_runner PRIVATE TRONVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(startup_runner startup_bare startup_probe tronvel test_fixture_modules)

add_executable(snap_shell ${CMAKE_SOURCE_DIR}/bench/snap_shell.cpp)
target_link_libraries(snap_shell PRIVATE tronvel_ui)
add_dependencies(snap_shell test_fixture_modules)
