# "⛽ Дизорат", built like a third-party module into <build>/modules/dizorat/.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/dizorat ${CMAKE_BINARY_DIR}/modules_build/dizorat)
foreach(src ${TRONVEL_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(name MATCHES "^test_dizorat_" AND TARGET ${name})
    target_link_libraries(${name} PRIVATE dizorat_ui)
  endif()
endforeach()
