# Start-up time and peak memory of velmora beside a bare SDL2 window, under an Xvfb of its own.
include(${CMAKE_CURRENT_LIST_DIR}/bare_window.cmake)
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE test_support)
target_compile_definitions(bench_startup PRIVATE
  VELMORA_BIN="$<TARGET_FILE:velmora>"
  BARE_WINDOW_BIN="$<TARGET_FILE:bare_window>")
add_dependencies(bench_startup bare_window velmora)
