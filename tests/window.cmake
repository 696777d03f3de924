# Real-window tests: each starts an Xvfb of its own and drives the real velmora with XTest input.
include(${PROJECT_SOURCE_DIR}/bench/startup/bare_window.cmake)

# The kit alone on X11, waiting for the right button as a program may; beside the font module,
# which it loads from its own folder as the editor does.
add_executable(menu_probe window/menu_probe.cpp)
target_link_libraries(menu_probe PRIVATE velmora_kit_backends velmora_kit_x11 velmora_sys)
set_target_properties(menu_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_dependencies(menu_probe velmora_font)

# A Wayland window's module of another version, put in place of the real one by a case.
add_library(velmora_other_version_module MODULE window/other_version_module.c)
set_target_properties(velmora_other_version_module PROPERTIES PREFIX "" OUTPUT_NAME
  velmora-other-version)

# A program started as a process group of its own, as a shell's job is.
add_executable(own_group window/own_group.cpp)

add_executable(test_window
  window/editor_window.cpp
  window/program_copy.cpp
  window/menu_popup.cpp
  window/under_window_manager.cpp
  window/window_looks.cpp
  window/module_refusal_test.cpp
  window/menu_font_load_test.cpp
  window/harness_test.cpp
  window/kit_window_test.cpp
  window/no_display_test.cpp
  window/editor_run_test.cpp
  window/wakeup_test.cpp
  window/early_end_test.cpp
  window/closed_descriptors_test.cpp
  window/error_box_test.cpp
  window/picture_save_test.cpp
  window/picture_menu_test.cpp
  window/picture_print_test.cpp
  window/key_layouts_test.cpp
  window/window_looks_test.cpp
  window/monitor_place_test.cpp
  window/ended_window_manager_test.cpp
  window/randr_requests_test.cpp
  window/window_manager_test.cpp
  window/window_manager_desktop_test.cpp
  window/wayland_test.cpp)
# The pointer's image as the server shows it (XFixes) beside libXcursor's own of the theme; the
# monitors the tests lay out, through libXrandr.
pkg_check_modules(TEST_CURSOR REQUIRED IMPORTED_TARGET xfixes xcursor xrandr)
target_link_libraries(test_window PRIVATE test_xserver test_desktop test_faults test_cups
  velmora_x11_randr PkgConfig::X11 PkgConfig::TEST_CURSOR GTest::gtest_main)
target_compile_definitions(test_window PRIVATE
  VELMORA_BIN="$<TARGET_FILE:velmora>"
  MENU_PROBE_BIN="$<TARGET_FILE:menu_probe>"
  OWN_GROUP_BIN="$<TARGET_FILE:own_group>"
  BARE_WINDOW_BIN="$<TARGET_FILE:bare_window>"
  OTHER_VERSION_MODULE="$<TARGET_FILE:velmora_other_version_module>"
  PLANTED_MODULE="$<TARGET_FILE:velmora_planted_module>"
  LSAN_SUPPRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/window/lsan.supp"
  ICON_DIR="${VELMORA_ICON_DIR}"
  SHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/window-shots")
add_dependencies(test_window velmora bare_window menu_probe own_group
  velmora_other_version_module velmora_planted_module)
velmora_gtest(test_window PROPERTIES LABELS window TIMEOUT 60
  ENVIRONMENT "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/window/tsan.supp")
