# The bare SDL2 window program: the start-up baseline, and the window tests' check of their harness.
if(NOT TARGET bare_window)
  add_executable(bare_window ${PROJECT_SOURCE_DIR}/bench/startup/bare_window.cpp)
  target_link_libraries(bare_window PRIVATE PkgConfig::SDL2 test_support)
  set_target_properties(bare_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/startup)
endif()
