# The floors Velmora is measured against, and the probes of bench/floors/run.sh: start-up and
# memory at the first prompt, a session on the window, the processor time of inserts, a save.
find_package(X11 REQUIRED)
add_executable(xlib_floor ${CMAKE_CURRENT_LIST_DIR}/xlib_floor.cpp)
target_link_libraries(xlib_floor PRIVATE X11::X11 X11::Xext)

# The least program that does an insert's job: the floor of the processor time per line.
add_executable(insert_floor ${CMAKE_CURRENT_LIST_DIR}/insert_floor.cpp)
target_link_libraries(insert_floor PRIVATE X11::X11 X11::Xext)

# What SDL2's libraries cost before main, in a program that does nothing else.
add_executable(sdl_linked_empty ${CMAKE_CURRENT_LIST_DIR}/sdl_linked_empty.c)
target_link_libraries(sdl_linked_empty PRIVATE PkgConfig::SDL2)

add_executable(startup_probe ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp)
add_dependencies(startup_probe bare_window sdl_linked_empty xlib_floor velmora)

add_executable(bench_save_probe ${CMAKE_CURRENT_LIST_DIR}/save_probe.cpp)
target_link_libraries(bench_save_probe PRIVATE velmora_drawing_file velmora_run_globals velmora_sys)

set_target_properties(bench_save_probe PROPERTIES OUTPUT_NAME save_probe)
set_target_properties(xlib_floor insert_floor sdl_linked_empty startup_probe bench_save_probe PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/floors)

# The session probe sees the line arrive through the DAMAGE extension (libxdamage-dev); the
# insert probe presses through XTest.
if(TARGET X11::Xdamage AND TARGET X11::Xtst)
  add_executable(session_probe ${CMAKE_CURRENT_LIST_DIR}/session_probe.cpp)
  target_link_libraries(session_probe PRIVATE X11::X11 X11::Xtst X11::Xdamage)
  add_dependencies(session_probe xlib_floor velmora)
  add_executable(insert_probe ${CMAKE_CURRENT_LIST_DIR}/insert_probe.cpp)
  target_link_libraries(insert_probe PRIVATE X11::X11 X11::Xtst)
  add_dependencies(insert_probe insert_floor velmora)
  set_target_properties(session_probe insert_probe PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/floors)
else()
  message(WARNING "libXdamage or libXtst missing: bench/floors/run.sh cannot run")
endif()

# The Wayland row: a bare wl_shm client as the floor, the same window framed by libdecor (what
# libdecor and its plugin cost alone), and the probe that presses into a nested weston's output
# window through XTest.
add_executable(wl_shm_floor ${CMAKE_CURRENT_LIST_DIR}/wl_shm_floor.cpp)
target_link_libraries(wl_shm_floor PRIVATE velmora_xdg_shell)
add_executable(libdecor_floor ${CMAKE_CURRENT_LIST_DIR}/libdecor_floor.cpp)
target_link_libraries(libdecor_floor PRIVATE PkgConfig::WAYLAND)
# Their listeners name only the events of the versions they bind, and none of the reserved.
foreach(floor wl_shm_floor libdecor_floor)
  target_compile_options(${floor} PRIVATE -Wno-missing-field-initializers)
endforeach()
add_executable(wayland_probe ${CMAKE_CURRENT_LIST_DIR}/wayland_probe.cpp)
target_link_libraries(wayland_probe PRIVATE X11::X11 X11::Xtst)
add_dependencies(wayland_probe wl_shm_floor libdecor_floor velmora)
set_target_properties(wl_shm_floor libdecor_floor wayland_probe PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/floors)
