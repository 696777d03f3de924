# Run control: the token reader, the configuration reader, the pause and the whole program.
add_executable(pause_probe run/pause_probe.cpp)
target_link_libraries(pause_probe PRIVATE velmora_console Threads::Threads)

add_executable(test_run
  run/token_reader_test.cpp
  run/config_test.cpp
  run/pause_test.cpp
  run/process_test.cpp)
target_link_libraries(test_run PRIVATE velmora_console velmora_config test_support GTest::gtest_main)
target_compile_definitions(test_run PRIVATE
  VELMORA_BIN="$<TARGET_FILE:velmora>"
  PAUSE_PROBE_BIN="$<TARGET_FILE:pause_probe>")
add_dependencies(test_run velmora pause_probe)
gtest_discover_tests(test_run DISCOVERY_TIMEOUT 30)
