# The module kit and the calculators built on it. Each bundled module is
# built exactly as a third-party one, into <build>/modules/<folder>/.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/kit ${CMAKE_BINARY_DIR}/modules_build/kit)

# The kit's own tests link it.
foreach(src ${TRONVEL_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(name MATCHES "^test_kit_" AND TARGET ${name})
    target_link_libraries(${name} PRIVATE tronvel_kit)
  endif()
  if(name MATCHES "^test_(kit_|veltran)" AND TARGET ${name} AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  endif()
endforeach()

add_subdirectory(${CMAKE_SOURCE_DIR}/modules/veltran ${CMAKE_BINARY_DIR}/modules_build/veltran)
foreach(name test_veltran_calc test_veltran)
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE veltran_form)
    add_dependencies(${name} tronvel_veltran_module)
  endif()
endforeach()

# Looking at the Вельтран window under Xvfb.
if(BUILD_TESTING)
  add_executable(snap_veltran ${CMAKE_SOURCE_DIR}/tests/tools/snap_veltran.cpp)
  target_link_libraries(snap_veltran PRIVATE tronvel_ui)
  target_compile_definitions(snap_veltran PRIVATE TRONVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(snap_veltran tronvel_veltran_module)
endif()

# The kit's rules as all five forms use them.
if(TARGET test_kit_forms)
  target_link_libraries(test_kit_forms PRIVATE veltran_form tarisvel_ui dizorat_ui merilan_ui ordium_window)
endif()
