# Test programs and tools only.
if(NOT BUILD_TESTING)
  return()
endif()

# The start-up test runs the program itself.
if(TARGET test_startup)
  add_dependencies(test_startup tronvel)
endif()

# Looking at the splash under Xvfb.
add_executable(snap_splash ${CMAKE_SOURCE_DIR}/tests/tools/snap_splash.cpp)
target_link_libraries(snap_splash PRIVATE tronvel_ui)

# Looking at the keyboard focus and Qt's Russian texts.
add_executable(snap_keyboard ${CMAKE_SOURCE_DIR}/tests/tools/snap_keyboard.cpp)
target_link_libraries(snap_keyboard PRIVATE tronvel_ui)
