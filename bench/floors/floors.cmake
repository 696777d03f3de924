# The floors Velmora is measured against, and the probes that measure a session and a save.
find_package(X11 REQUIRED)
add_executable(xlib_floor ${CMAKE_CURRENT_LIST_DIR}/xlib_floor.cpp)
target_link_libraries(xlib_floor PRIVATE X11::X11)

add_executable(session_probe ${CMAKE_CURRENT_LIST_DIR}/session_probe.cpp)
target_link_libraries(session_probe PRIVATE X11::X11 X11::Xtst X11::Xdamage)

add_executable(startup_probe ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp)
add_dependencies(startup_probe bare_window velmora)

set_target_properties(xlib_floor session_probe startup_probe PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/floors)
add_dependencies(session_probe xlib_floor velmora)

add_executable(save_probe ${CMAKE_CURRENT_LIST_DIR}/save_probe.cpp)
target_link_libraries(save_probe PRIVATE velmora_drawing_file velmora_run_globals)
set_target_properties(save_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/floors)
