# The house style as tests: every source formatted with .clang-format, and no finding of the
# checks in .clang-tidy over what this build compiles. clang-tidy takes every core for some
# seconds: it runs at the lowest priority, so the timed window tests beside it keep their
# processors; in two shards of the sources, each a test of its own, so that a line shows on the
# way (more shards would each wait for their slowest file: a GoogleTest file takes 7 to 9 s).
add_test(NAME style.format COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-format)
set_tests_properties(style.format PROPERTIES LABELS style)
foreach(shard 1 2)
  add_test(NAME style.tidy.${shard}of2
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-tidy ${PROJECT_BINARY_DIR} ${shard}/2)
  set_tests_properties(style.tidy.${shard}of2 PROPERTIES LABELS style TIMEOUT 900)
endforeach()
