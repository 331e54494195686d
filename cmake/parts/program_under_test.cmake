# The program as the tests run it: the same main, plus a way to hand it a
# home folder for the user root that works on Windows too.
if(BUILD_TESTING)
  add_executable(tronvel_under_test ${CMAKE_SOURCE_DIR}/app/main.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/tools/home_from_environment.cpp)
  target_link_libraries(tronvel_under_test PRIVATE tronvel_ui)
  set_target_properties(tronvel_under_test PROPERTIES ENABLE_EXPORTS ON)
  foreach(src ${TRONVEL_TEST_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    if(TARGET ${name})
      add_dependencies(${name} tronvel_under_test)
    endif()
  endforeach()
endif()
