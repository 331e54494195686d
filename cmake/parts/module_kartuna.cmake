# The card game module, built into <build>/modules/kartuna/, and what its
# tests and simulation link.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/kartuna ${CMAKE_BINARY_DIR}/modules_build/kartuna)

if(TARGET test_kartuna_engine)
  target_link_libraries(test_kartuna_engine PRIVATE kartuna_engine)
endif()
foreach(name test_kartuna_score_file test_kartuna_window)
  if(TARGET ${name})
    target_link_libraries(${name} PRIVATE kartuna_ui)
  endif()
endforeach()
# The window test also loads the plug-in as the shell does.
if(TARGET test_kartuna_window)
  add_dependencies(test_kartuna_window kartuna_module)
endif()
if(TARGET bench_kartuna)
  target_link_libraries(bench_kartuna PRIVATE kartuna_engine)
endif()

# Looking at the window under Xvfb.
if(BUILD_TESTING)
  add_executable(kartuna_snap ${CMAKE_SOURCE_DIR}/modules/kartuna/tools/kartuna_snap.cpp)
  target_link_libraries(kartuna_snap PRIVATE kartuna_ui)
endif()
