# The module kit and the calculators built on it. Each bundled module is
# built exactly as a third-party one, into <build>/modules/<folder>/.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/kit ${CMAKE_BINARY_DIR}/modules_build/kit)

# The kit's own tests link it.
foreach(src ${TRONVEL_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(name MATCHES "^test_kit_" AND TARGET ${name})
    target_link_libraries(${name} PRIVATE tronvel_kit)
  endif()
endforeach()
