# The application object that contains exceptions at the event loop.
target_sources(tronvel_ui PRIVATE ${CMAKE_SOURCE_DIR}/app/application.cpp)
