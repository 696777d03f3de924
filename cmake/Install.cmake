# What `cmake --install` puts under the prefix (GNU directories), and the Debian package CPack
# makes of it.
include(GNUInstallDirs)

# Installing needs the program only: the tests and benchmarks need not be built first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The modules install themselves under ../<libexecdir>/velmora, where the program loads them
# (cmake/VelmoraModule.cmake).
install(FILES ${PROJECT_SOURCE_DIR}/velmora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The icon at each size the build drew it (kit/icon), and a desktop entry that menus do not list:
# through it panels and compositors find the icon of the window whose WM_CLASS or app id is
# "velmora".
foreach(size ${VELMORA_ICON_SIZES})
  install(FILES ${VELMORA_ICON_DIR}/hicolor/${size}x${size}/apps/velmora.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/velmora.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/examples/editor-cfg.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora developers <developers@velmora-editor.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small interactive drawing editor: console commands, mouse picks")
set(CPACK_PACKAGE_DESCRIPTION "Velmora takes one-letter commands at the console and points picked
with the mouse in a 640 x 480 window, draws lines, rectangles and circles,
and saves the drawing as text; Ctrl+S in the window saves the picture as PNG,
and Ctrl+1, Ctrl+2 and Ctrl+P print it small, medium or large through CUPS;
the window's picture menu (right button, Menu key) does either.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
# In the package's staging tree: the binary and the modules without their compiler notes, the
# man page compressed and the Debian changelog as changelog.gz (see PackageStage.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStage.cmake)
set(VELMORA_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/changelog)
set(CPACK_VELMORA_CHANGELOG ${VELMORA_CHANGELOG})
set(CPACK_VELMORA_STRIP ${CMAKE_STRIP})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # velmora_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends from the libraries the binary links, as dpkg-shlibdeps finds them, and libpng, which
# the picture's save loads at its first use (kit/picture_png.cpp).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpng16-16 (>= 1.6)")
# A print server of the machine's own, for printers attached to it; printing through a
# network's server needs none.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups)
# The picture menu's font (fontconfig falls back to another sans-serif font without it), and
# libXcursor, loaded for the X11 window's pointer image (the cursor font's arrow without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, libxcursor1")
include(CPack)
