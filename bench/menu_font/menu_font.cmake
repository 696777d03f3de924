# The menu's first opening on a cold font cache (bench/menu_font/run.sh): XTest presses, the
# window covered and uncovered while the font loads.
if(TARGET X11::Xtst)
  add_executable(cold_menu_probe ${CMAKE_CURRENT_LIST_DIR}/cold_menu_probe.cpp)
  target_link_libraries(cold_menu_probe PRIVATE X11::X11 X11::Xtst)
  add_dependencies(cold_menu_probe velmora)
  set_target_properties(cold_menu_probe PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/menu_font)
endif()
