# The naval game, built into <build>/modules/flotisa/; its tests and its
# benchmark link the game's own libraries.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/flotisa ${CMAKE_BINARY_DIR}/modules_build/flotisa)

file(GLOB FLOTISA_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/test_flotisa*.cpp)
foreach(src ${FLOTISA_TEST_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE flotisa_window)
    target_compile_options(${name} PRIVATE ${FLOTISA_WARNINGS})
    add_dependencies(${name} tronvel_flotisa_module)
  endif()
endforeach()
if(TARGET bench_flotisa)
  target_link_libraries(bench_flotisa PRIVATE flotisa_engine)
  target_compile_options(bench_flotisa PRIVATE ${FLOTISA_WARNINGS})
endif()

# Looking at the game's window in a given state.
if(BUILD_TESTING)
  add_executable(snap_flotisa ${CMAKE_SOURCE_DIR}/modules/flotisa/tools/snap_flotisa.cpp)
  target_link_libraries(snap_flotisa PRIVATE flotisa_window Qt5::Test)
  target_compile_options(snap_flotisa PRIVATE ${FLOTISA_WARNINGS})
endif()
