# The graphics kit through its headless window: mouse rules, raster rules, the pick.
add_executable(test_kit
  kit/mouse_test.cpp
  kit/picture_test.cpp
  kit/window_test.cpp
  kit/pick_test.cpp
  kit/pick_wakeup_test.cpp
  kit/picture_changed_test.cpp
  kit/keys_test.cpp
  kit/menu_test.cpp)
target_link_libraries(test_kit PRIVATE velmora_editor velmora_kit_headless test_support GTest::gmock
  GTest::gtest_main)
velmora_gtest(test_kit)

# The core's input calls and the menu's routing, with the font module beside the test (as the
# program has it) so that the menu opens.
add_executable(test_input kit/input_test.cpp)
target_link_libraries(test_input PRIVATE velmora_kit_headless test_support
  GTest::gtest_main)
set_target_properties(test_input PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_dependencies(test_input velmora_font)
# The font libraries keep caches to the end of the process: not the project's leaks.
velmora_gtest(test_input PROPERTIES ENVIRONMENT
  "LSAN_OPTIONS=print_suppressions=0:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/window/lsan.supp")

# What the SDL window's start-up changes in the environment, and gives back.
add_executable(test_kit_sdl_start kit/spared_start_test.cpp)
# xkbcommon reads the Compose file the start names, as SDL's Wayland driver would.
target_link_libraries(test_kit_sdl_start PRIVATE velmora_kit_sdl velmora_kit_headless
  PkgConfig::WAYLAND GTest::gtest_main)
velmora_gtest(test_kit_sdl_start)

# The keys the SDL and Wayland windows hand the core, from SDL's key codes and xkb keymaps.
add_executable(test_kit_backend_keys kit/backend_keys_test.cpp)
target_link_libraries(test_kit_backend_keys PRIVATE velmora_kit_sdl velmora_kit_wayland
  velmora_kit_internals GTest::gtest_main)
velmora_gtest(test_kit_backend_keys)

# Keeping the picture as a PNG file, read back with libpng.
add_executable(test_picture_png kit/picture_png_test.cpp)
target_link_libraries(test_picture_png PRIVATE velmora_kit_headless test_support
  test_shot GTest::gtest_main)
velmora_gtest(test_picture_png)

# Where the picture goes on a printed page, over a table of papers; no CUPS needed.
add_executable(test_page_layout kit/page_layout_test.cpp)
target_link_libraries(test_page_layout PRIVATE velmora_print_layout GTest::gtest_main)
# glibc keeps the locale path of the test's own locale to the end: not the project's leak.
velmora_gtest(test_page_layout PROPERTIES ENVIRONMENT
  "LSAN_OPTIONS=print_suppressions=0:suppressions=${CMAKE_CURRENT_SOURCE_DIR}/window/lsan.supp")

# The backend list's order and fall-through, with stand-in backends of the test's own.
add_executable(test_kit_backends kit/backend_list_test.cpp)
target_link_libraries(test_kit_backends PRIVATE velmora_kit velmora_kit_internals velmora_sys test_support
  GTest::gtest_main)
velmora_gtest(test_kit_backends)

# The program's own list, with no module beside the test.
add_executable(test_program_backends kit/program_backends_test.cpp)
target_link_libraries(test_program_backends PRIVATE velmora_kit_backends velmora_kit_x11
  velmora_kit_internals velmora_sys test_support GTest::gtest_main)
velmora_gtest(test_program_backends)
