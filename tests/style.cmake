# The house style as tests: every source formatted with .clang-format, and no finding of the
# checks in .clang-tidy over what this build compiles. clang-tidy takes every core for a few
# seconds, so it runs alone, not beside the timed window tests; in four shards of the sources,
# each a test of its own, so that a line shows every few seconds.
add_test(NAME style.format COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-format)
set_tests_properties(style.format PROPERTIES LABELS style)
foreach(shard 1 2 3 4)
  add_test(NAME style.tidy.${shard}of4
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-tidy ${PROJECT_BINARY_DIR} ${shard}/4)
  set_tests_properties(style.tidy.${shard}of4 PROPERTIES LABELS style RUN_SERIAL TRUE TIMEOUT 900)
endforeach()
