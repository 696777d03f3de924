# The command loop through a scripted console and the headless window.
add_executable(test_editor editor/editor_session.cpp editor/command_loop_test.cpp)
target_link_libraries(test_editor PRIVATE velmora_editor velmora_run_globals test_mouse_player
  velmora_kit_headless test_support GTest::gtest_main)
velmora_gtest(test_editor)
