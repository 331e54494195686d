# The program as the start-up test runs it: the same main, plus a way to
# hand it a home folder for the user root that works on Windows too.
add_executable(tronvel_under_test ${CMAKE_SOURCE_DIR}/app/main.cpp
                                  ${CMAKE_SOURCE_DIR}/tests/tools/home_from_environment.cpp)
target_link_libraries(tronvel_under_test PRIVATE tronvel_ui)
set_target_properties(tronvel_under_test PROPERTIES ENABLE_EXPORTS ON)
if(TARGET test_startup)
  add_dependencies(test_startup tronvel_under_test)
endif()
