# The installed tree, the man page, the Debian package, and what is checked before a build.
set(install_tests ${CMAKE_CURRENT_SOURCE_DIR}/install)
add_test(NAME install.man_page COMMAND bash ${install_tests}/man_page.sh ${PROJECT_SOURCE_DIR}/velmora.1)
add_test(NAME install.tree COMMAND bash ${install_tests}/install_tree.sh ${PROJECT_BINARY_DIR})
# Sanitizer and debug builds go without bind now or fortify (CMakeLists.txt): lintian's
# pedantic hardening tags are looked for in the packages of the other builds only.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize" OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(hardened no)
else()
  set(hardened yes)
endif()
add_test(NAME install.package
  COMMAND bash ${install_tests}/package.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${hardened})
add_test(NAME install.preconditions COMMAND bash ${install_tests}/preconditions.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(install.man_page install.tree install.package install.preconditions
  PROPERTIES LABELS install)
