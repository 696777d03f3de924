# The libraries the program is built on, each with the least version its code needs.
find_package(PkgConfig REQUIRED)

# 2.0.22 brought the hint that stops the window from following the pointer outside it.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2>=2.0.22)

# The picture is saved as PNG through libpng's simplified API (1.6).
find_package(PNG 1.6 REQUIRED)

# Printing, in a module of its own (kit/print): libcups (2.2 brought the destination API) sends
# the page, which cairo's PDF surface makes.
find_package(Cups 2.2 REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo-pdf)
