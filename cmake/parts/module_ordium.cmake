# "📊 Ордиум", built into <build>/modules/ordium/.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/ordium ${CMAKE_BINARY_DIR}/modules_build/ordium)

# The model's tests link the model alone; the window's run the real shell
# with the built plug-in.
if(TARGET test_ordium_model)
  target_link_libraries(test_ordium_model PRIVATE ordium_model)
endif()
if(TARGET test_ordium_window)
  set_tests_properties(test_ordium_window PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=ru_RU.UTF-8")
  if(TARGET tronvel_ordium_module)
    add_dependencies(test_ordium_window tronvel_ordium_module)
  else()
    # No module kit in this build, so no plug-in to drive.
    set_tests_properties(test_ordium_window PROPERTIES DISABLED TRUE)
  endif()
endif()

# Looking at the window under Xvfb.
add_executable(snap_ordium ${CMAKE_SOURCE_DIR}/tests/tools/snap_ordium.cpp)
target_link_libraries(snap_ordium PRIVATE tronvel_ui)
target_compile_definitions(snap_ordium PRIVATE TRONVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
if(TARGET tronvel_ordium_module)
  add_dependencies(snap_ordium tronvel_ordium_module)
endif()
