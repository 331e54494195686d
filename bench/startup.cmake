# Start-up benchmark: the bare Qt yardstick and the runner that times it
# against the shell with the bench test modules.
add_executable(startup_bare ${CMAKE_SOURCE_DIR}/bench/startup_bare.cpp)
target_link_libraries(startup_bare PRIVATE Qt5::Widgets)
add_executable(startup_runner ${CMAKE_SOURCE_DIR}/bench/startup_runner.cpp)
target_link_libraries(startup_runner PRIVATE Qt5::Core)
target_compile_definitions(startup_runner PRIVATE TRONVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(startup_runner startup_bare tronvel test_fixture_modules)
