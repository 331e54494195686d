# The history store's extra pieces.

# The export reads every workbook back before it replaces anything.
find_package(ZLIB REQUIRED)
target_sources(tronvel_core PRIVATE ${CMAKE_SOURCE_DIR}/history/workbook_check.cpp)
target_link_libraries(tronvel_core PUBLIC ZLIB::ZLIB)

# Test programs and tools only.
if(NOT BUILD_TESTING)
  return()
endif()

# The crash test kills this child while it saves.
add_executable(save_crash_child tests/crash/save_crash_child.cpp)
target_link_libraries(save_crash_child PRIVATE tronvel_core)
target_include_directories(save_crash_child PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# ... and this one while it exports.
add_executable(export_crash_child tests/crash/export_crash_child.cpp)
target_link_libraries(export_crash_child PRIVATE tronvel_core)
target_include_directories(export_crash_child PRIVATE ${CMAKE_SOURCE_DIR}/tests)
if(TARGET test_save_crash)
  add_dependencies(test_save_crash save_crash_child export_crash_child)
  set_tests_properties(test_save_crash PROPERTIES TIMEOUT 400)
endif()

# The reader's fuzz target, only with clang (scripts/fuzz-json configures a
# clang build folder and runs it).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(fuzz_json_reader tests/fuzz/fuzz_json_reader.cpp history/json_read.cpp
                                  history/json_huge_numbers.cpp history/json_write.cpp
                                  history/json_equal.cpp
                                  history/number_format.cpp)
  set_target_properties(fuzz_json_reader PROPERTIES AUTOMOC OFF)
  target_compile_options(fuzz_json_reader PRIVATE -g -O1 -fsanitize=fuzzer,address,undefined
                                                  -fno-sanitize-recover=undefined
                                                  -fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/tests/fuzz/sanitizer_ignore.txt)
  target_link_options(fuzz_json_reader PRIVATE -fsanitize=fuzzer,address,undefined)
  target_include_directories(fuzz_json_reader PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/sdk)
  target_link_libraries(fuzz_json_reader PRIVATE Qt5::Core)
endif()

# Shows a failed save in the status bar, for a screenshot.
add_executable(snap_save_warning ${CMAKE_SOURCE_DIR}/tests/tools/snap_save_warning.cpp)
target_link_libraries(snap_save_warning PRIVATE tronvel_ui)
