# The console: the token reader, and the pause from a pipe and from a terminal.
add_executable(pause_probe console/pause_probe.cpp)
target_link_libraries(pause_probe PRIVATE velmora_console velmora_sys Threads::Threads)

add_executable(test_console console/token_reader_test.cpp console/pause_test.cpp
  console/console_read_test.cpp)
target_link_libraries(test_console PRIVATE velmora_console test_support GTest::gtest_main)
target_compile_definitions(test_console PRIVATE PAUSE_PROBE_BIN="$<TARGET_FILE:pause_probe>")
add_dependencies(test_console pause_probe)
velmora_gtest(test_console)
