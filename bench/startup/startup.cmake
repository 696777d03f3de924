# Start-up time and peak memory of velmora beside a bare SDL2 window: bench/startup/run.sh.
include(${CMAKE_CURRENT_LIST_DIR}/bare_window.cmake)
add_executable(startup_probe ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp)
set_target_properties(startup_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/startup)
add_dependencies(startup_probe bare_window velmora)
