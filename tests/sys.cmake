# The ground floor: the safe file writer's new file in a series, in process and under faults;
# the stop guard in child processes stopped by real signals.
add_executable(new_file_probe sys/new_file_probe.cpp)
target_link_libraries(new_file_probe PRIVATE velmora_sys Threads::Threads)

add_executable(test_sys sys/safe_file_test.cpp sys/stop_guard_test.cpp)
target_link_libraries(test_sys PRIVATE velmora_sys test_faults test_support GTest::gtest_main
  Threads::Threads)
target_compile_definitions(test_sys PRIVATE NEW_FILE_PROBE_BIN="$<TARGET_FILE:new_file_probe>")
add_dependencies(test_sys new_file_probe)
velmora_gtest(test_sys)

# The loader of the program's modules, over a probe module copied where each case says.
add_library(velmora_probe_module MODULE sys/probe_module.c)
set_target_properties(velmora_probe_module PROPERTIES PREFIX "" OUTPUT_NAME velmora-probe)
# A library put where a module is looked for, whose constructor leaves a mark.
add_library(velmora_planted_module MODULE sys/planted_module.c)
set_target_properties(velmora_planted_module PROPERTIES PREFIX "" OUTPUT_NAME velmora-planted)
add_executable(test_program_module sys/program_module_test.cpp)
target_link_libraries(test_program_module PRIVATE velmora_sys test_support GTest::gtest_main)
target_compile_definitions(test_program_module PRIVATE
  PROBE_MODULE="$<TARGET_FILE:velmora_probe_module>"
  PLANTED_MODULE="$<TARGET_FILE:velmora_planted_module>")
add_dependencies(test_program_module velmora_probe_module velmora_planted_module)
velmora_gtest(test_program_module)
