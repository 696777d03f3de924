# Run control: the configuration reader and the whole program as a process.
add_executable(test_run run/config_test.cpp run/process_test.cpp run/environment_test.cpp
  run/terminal_test.cpp)
target_link_libraries(test_run PRIVATE velmora_config test_faults GTest::gtest_main)
target_compile_definitions(test_run PRIVATE VELMORA_BIN="$<TARGET_FILE:velmora>")
add_dependencies(test_run velmora)
velmora_gtest(test_run)
