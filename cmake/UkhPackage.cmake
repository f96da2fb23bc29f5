# The Debian packages: `cpack -G DEB` in a build tree (the release one for playing) makes
# two, one per install component: ukhabitsa (component "game": the game, its data and tools)
# and ukhabitsa-dev (component "dev": the engine's headers, static libraries, CMake package and
# pkg-config files, cmake/UkhSdk.cmake). The game's run-time dependencies come from the
# binaries themselves (dpkg-shlibdeps), so they follow whatever the build linked; the binaries
# are stripped.
include(GNUInstallDirs)

set(UKH_PACKAGE_MAINTAINER "Ukhabitsa developers <ukhabitsa@packages.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

# Each package carries the copyright and change log under its own name.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
ukh_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ukhabitsa-dev COMPONENT dev)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ukhabitsa-dev COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ukhabitsa)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game dev)
set(CPACK_PACKAGE_NAME ukhabitsa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ukhabitsa developers")
set(CPACK_PACKAGE_CONTACT ${UKH_PACKAGE_MAINTAINER})
# Each component's description starts with its own summary line; CPack indents the extended
# description below it for the control file.
set(CPACK_DEBIAN_GAME_PACKAGE_NAME ukhabitsa)
set(CPACK_DEBIAN_GAME_DESCRIPTION "small 3D driving game: collect the boxes, miss the houses
Ukhabitsa is a single-player driving game. Drive a car over a grass field
closed by walls, collect the ten boxes that stand on it and pick up fuel
canisters before the tank runs dry; a wall or a house ends the drive.

The game runs on its own scene-graph engine drawn with OpenGL. The package
also holds two tools for players who replace the game's models:
ukhabitsa-model-info prints what the game reads from a 3DS model, and
ukhabitsa-view shows the model as the game draws it.")
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The fonts the windows' faces are mapped to (platform/fltk/FltkWindowSystem.cpp) and Mesa's
# drivers, which the GL library loads at run time and shlibdeps cannot see.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-urw-base35, fonts-dejavu-core, libgl1-mesa-dri")
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ukhabitsa-dev)
set(CPACK_DEBIAN_DEV_DESCRIPTION "scene-graph engine of the Ukhabitsa game (development files)
The engine the Ukhabitsa driving game runs on, as static libraries for other
programs: a scene tree with lazily computed matrices, primitives, meshes
imported from 3DS files, materials and textures drawn with fixed-function
OpenGL, a frame clock, a navigator, collision managers and behaviours.

The package holds the headers, a CMake package (find_package(Ukhabitsa)),
pkg-config files, the FLTK and headless EGL platform implementations, and an
example program.")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# What the static libraries' users link against, and what the CMake package and the
# pkg-config files look for.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "libgl-dev, libglu1-mesa-dev, libegl-dev, libpng-dev, libx11-dev, libfltk1.3-dev, libsdl2-mixer-dev, pkgconf")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
