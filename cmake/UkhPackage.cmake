# The Debian package of the game: `cpack -G DEB` in a build tree (the release one for
# playing). Its run-time dependencies come from the binaries themselves (dpkg-shlibdeps), so
# they follow whatever the build linked; the binaries are stripped.
include(GNUInstallDirs)

set(UKH_PACKAGE_MAINTAINER "Ukhabitsa developers <ukhabitsa@packages.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
ukh_install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ukhabitsa)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ukhabitsa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ukhabitsa developers")
set(CPACK_PACKAGE_CONTACT ${UKH_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 3D driving game: collect the boxes, miss the houses")
# The extended description below the summary line; CPack indents it for the control file.
set(CPACK_PACKAGE_DESCRIPTION "Ukhabitsa is a single-player driving game. Drive a car over a grass field
closed by walls, collect the ten boxes that stand on it and pick up fuel
canisters before the tank runs dry; a wall or a house ends the drive.

The game runs on its own scene-graph engine drawn with OpenGL. The package
also holds ukhabitsa-model-info, which prints what the game reads from a 3DS
model, for players who replace the game's models.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The fonts the windows' faces are mapped to (platform/fltk/FltkWindowSystem.cpp) and Mesa's
# drivers, which the GL library loads at run time and shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35, fonts-dejavu-core, libgl1-mesa-dri")
include(CPack)
