# "📊 Ордиум", built into <build>/modules/ordium/.
add_subdirectory(${CMAKE_SOURCE_DIR}/modules/ordium ${CMAKE_BINARY_DIR}/modules_build/ordium)

if(TARGET test_ordium_model)
  target_link_libraries(test_ordium_model PRIVATE ordium_model)
endif()
