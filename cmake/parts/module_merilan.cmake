# "📦 Мерилан", built like a third-party module into <build>/modules/merilan/.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/merilan ${CMAKE_BINARY_DIR}/modules_build/merilan)
foreach(src ${TRONVEL_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(name MATCHES "^test_merilan_" AND TARGET ${name})
    target_link_libraries(${name} PRIVATE merilan_ui)
  endif()
endforeach()
