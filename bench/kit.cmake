# The kit: what a waiting pick costs, how soon it returns, and drawing against SDL2's renderer.
add_executable(bench_kit kit/pick_bench.cpp kit/draw_bench.cpp)
target_link_libraries(bench_kit PRIVATE velmora_editor bgi_headless PkgConfig::SDL2
  benchmark::benchmark_main)
