# "🛣️ Тарисвел", built like a third-party module into <build>/modules/tarisvel/.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/tarisvel ${CMAKE_BINARY_DIR}/modules_build/tarisvel)
foreach(src ${TRONVEL_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(name MATCHES "^test_tarisvel_" AND TARGET ${name})
    target_link_libraries(${name} PRIVATE tarisvel_ui)
  endif()
endforeach()

# Looking at the three calculators of this kind under Xvfb.
add_executable(snap_calculators ${CMAKE_SOURCE_DIR}/tests/tools/snap_calculators.cpp)
target_link_libraries(snap_calculators PRIVATE merilan_ui tarisvel_ui dizorat_ui)
