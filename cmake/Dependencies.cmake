# The libraries the program is built on, each with the least version its code needs.
find_package(PkgConfig REQUIRED)

# 2.0.22 brought the hint that stops the window from following the pointer outside it.
set(VELMORA_SDL2_MIN 2.0.22)
pkg_check_modules(SDL2 QUIET IMPORTED_TARGET sdl2)
if(NOT SDL2_FOUND)
  message(FATAL_ERROR
    "Velmora needs SDL2 ${VELMORA_SDL2_MIN} or newer, and pkg-config finds no SDL2 "
    "(on Debian: apt-get install libsdl2-dev).")
endif()
if(SDL2_VERSION VERSION_LESS VELMORA_SDL2_MIN)
  message(FATAL_ERROR
    "Velmora needs SDL2 ${VELMORA_SDL2_MIN} or newer; pkg-config finds SDL2 ${SDL2_VERSION} "
    "(in ${SDL2_PREFIX}). Install a newer SDL2, or point PKG_CONFIG_PATH at one.")
endif()
message(STATUS "SDL2 ${SDL2_VERSION}")

# The picture is saved as PNG through libpng's simplified API (1.6).
find_package(PNG 1.6 REQUIRED)

# Printing, in a module of its own (kit/print): libcups (2.2 brought the destination API) sends
# the page, which cairo's PDF surface makes.
find_package(Cups 2.2 REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo-pdf)
