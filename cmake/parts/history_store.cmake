# The history store's extra programs.

# The crash test kills this child while it saves.
add_executable(save_crash_child tests/crash/save_crash_child.cpp)
target_link_libraries(save_crash_child PRIVATE tronvel_core)
target_include_directories(save_crash_child PRIVATE ${CMAKE_SOURCE_DIR}/tests)
if(TARGET test_save_crash)
  add_dependencies(test_save_crash save_crash_child)
  set_tests_properties(test_save_crash PROPERTIES TIMEOUT 120)
endif()
