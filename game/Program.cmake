# ukhabitsa, the program a player starts: the game library on FLTK, its GL view and sound,
# with the asset files made beside it; installed with its desktop entry, AppStream data and
# manual page.
target_link_libraries(ukh_game PUBLIC ukh_render)

add_executable(ukhabitsa ${CMAKE_CURRENT_LIST_DIR}/Main.cpp)
target_link_libraries(ukhabitsa PRIVATE ukh_game ukh_platform_fltkgl ukh_platform_fltk)
target_compile_options(ukhabitsa PRIVATE ${UKH_WARNINGS})
add_dependencies(ukhabitsa ukh_assets)

include(GNUInstallDirs)
install(TARGETS ukhabitsa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The entry names the program by the prefix given at install time (cmake --install --prefix,
# /usr in the package), so it is written then.
set(UKH_DESKTOP_FILE ${UKH_APP_ID}.desktop)
install(CODE "
  set(bindir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${CMAKE_CURRENT_LIST_DIR}/ukhabitsa.desktop.in\"
                 \"${CMAKE_CURRENT_BINARY_DIR}/${UKH_DESKTOP_FILE}\" @ONLY)
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${UKH_DESKTOP_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/ukhabitsa.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME ${UKH_APP_ID}.metainfo.xml)
ukh_install_gzipped(${CMAKE_CURRENT_LIST_DIR}/ukhabitsa.6 ${CMAKE_INSTALL_MANDIR}/man6)
