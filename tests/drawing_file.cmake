# The drawing file: its lines, its replacement, and saves that fail.
add_executable(save_probe drawing_file/save_probe.cpp)
target_link_libraries(save_probe PRIVATE velmora_drawing_file velmora_run_globals velmora_sys
  Threads::Threads)

add_executable(test_drawing_file drawing_file/drawing_file_test.cpp
  drawing_file/drawing_file_lines_test.cpp drawing_file/save_fault_test.cpp
  drawing_file/file_systems_test.cpp)
target_link_libraries(test_drawing_file PRIVATE velmora_drawing_file velmora_run_globals velmora_sys
  test_faults
  GTest::gtest_main Threads::Threads)
target_compile_definitions(test_drawing_file PRIVATE SAVE_PROBE_BIN="$<TARGET_FILE:save_probe>")
add_dependencies(test_drawing_file save_probe)
velmora_gtest(test_drawing_file)
