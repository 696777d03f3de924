# The kit: what a waiting pick costs, how soon it returns, and drawing against SDL2's renderer.
add_executable(bench_kit kit/pick_bench.cpp kit/draw_bench.cpp)
target_link_libraries(bench_kit PRIVATE velmora_editor velmora_kit_headless PkgConfig::SDL2
  benchmark::benchmark_main)

# The same wait on the real window, through the program's list of backends (an Xvfb of its own
# when there is no display).
add_executable(bench_kit_window kit/window_pick_bench.cpp)
target_link_libraries(bench_kit_window PRIVATE velmora_editor velmora_kit_backends velmora_kit_x11
  velmora_kit_internals test_support benchmark::benchmark_main)
