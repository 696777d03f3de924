# The drawing file: its lines, its replacement, and saves that fail.
add_executable(test_drawing_file drawing_file/drawing_file_test.cpp drawing_file/drawing_file_lines_test.cpp)
target_link_libraries(test_drawing_file PRIVATE velmora_drawing_file velmora_run_globals test_support
  GTest::gtest_main Threads::Threads)
gtest_discover_tests(test_drawing_file DISCOVERY_TIMEOUT 30)
