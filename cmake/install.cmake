# What cmake --install puts in place beside the binary, and the Debian
# package CPack makes of it (scripts/package).
include(GNUInstallDirs)

# Debian wants manual pages gzipped, without a time stamp in the header so
# the package builds the same each time.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(stump_man_page ${CMAKE_SOURCE_DIR}/doc/stumpmaint.1)
set(stump_man_gz ${CMAKE_BINARY_DIR}/stumpmaint.1.gz)
add_custom_command(OUTPUT ${stump_man_gz}
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${stump_man_page} > ${stump_man_gz}
  DEPENDS ${stump_man_page} VERBATIM)
add_custom_target(man_page ALL DEPENDS ${stump_man_gz})
install(FILES ${stump_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/doc/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/stumpmaint)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stumpmaint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Stumpshire sysops <sysop@stumpshire.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "team maintenance utility of the Stumpshire BBS door game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The sysop's utility for the team files, CONFIG.PVL and SYSTEM.PVL of the\n"
  "Stumpshire one-day cricket door game: an 80x25 text screen for creating,\n"
  "showing, editing and resetting teams, and commands for scripts and cron.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)  # a sysop's tool, not the game itself
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # stumpmaint_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
