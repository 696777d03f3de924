# The house style as tests: every source formatted with .clang-format, and no finding of the
# checks in .clang-tidy over what this build compiles. clang-tidy takes every core for a few
# seconds, so it runs alone, not beside the timed window tests.
add_test(NAME style.format COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-format)
add_test(NAME style.tidy COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-tidy ${PROJECT_BINARY_DIR})
set_tests_properties(style.format style.tidy PROPERTIES LABELS style)
set_tests_properties(style.tidy PROPERTIES RUN_SERIAL TRUE TIMEOUT 900)
