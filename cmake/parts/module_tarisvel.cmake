# "🛣️ Тарисвел", built like a third-party module into <build>/modules/tarisvel/.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/tarisvel ${CMAKE_BINARY_DIR}/modules_build/tarisvel)
foreach(src ${TRONVEL_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(name MATCHES "^test_tarisvel_" AND TARGET ${name})
    target_link_libraries(${name} PRIVATE tarisvel_ui)
  endif()
endforeach()

# Looking at the three calculators of this kind under Xvfb.
if(BUILD_TESTING)
  add_executable(snap_calculators ${CMAKE_SOURCE_DIR}/tests/tools/snap_calculators.cpp)
  target_link_libraries(snap_calculators PRIVATE merilan_ui tarisvel_ui dizorat_ui)
endif()

# The three calculators through the real shell: they must be built first.
if(TARGET test_calculators_in_shell)
  target_link_libraries(test_calculators_in_shell PRIVATE tronvel_kit)
  add_dependencies(test_calculators_in_shell tronvel_merilan tronvel_tarisvel tronvel_dizorat)
endif()
