# "📊 Ордиум", built into <build>/modules/ordium/.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/ordium ${CMAKE_BINARY_DIR}/modules_build/ordium)

# The model's tests link the model alone, the workbook's the form; the
# window's run the real shell with the built plug-in.
if(TARGET test_ordium_model)
  target_link_libraries(test_ordium_model PRIVATE ordium_model)
endif()
if(TARGET test_ordium_report)
  target_link_libraries(test_ordium_report PRIVATE ordium_window)
endif()
if(TARGET test_ordium_window)
  add_dependencies(test_ordium_window tronvel_ordium_module)
endif()

# Looking at the window under Xvfb.
if(BUILD_TESTING)
  add_executable(snap_ordium ${CMAKE_SOURCE_DIR}/tests/tools/snap_ordium.cpp)
  target_link_libraries(snap_ordium PRIVATE tronvel_ui)
  target_compile_definitions(snap_ordium PRIVATE TRONVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(snap_ordium tronvel_ordium_module)
endif()
