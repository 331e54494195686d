# The start-up test runs the program itself.
if(TARGET test_startup)
  add_dependencies(test_startup tronvel)
endif()
