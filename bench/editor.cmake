# The drawing file's save and insertion through the whole command loop.
add_executable(bench_save editor/save_bench.cpp)
target_link_libraries(bench_save PRIVATE velmora_drawing_file velmora_run_globals benchmark::benchmark)

add_executable(bench_insert editor/insert_bench.cpp)
target_link_libraries(bench_insert PRIVATE velmora_editor velmora_run_globals test_mouse_player
  velmora_kit_headless
  benchmark::benchmark)
