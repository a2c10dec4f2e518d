# What cmake --install puts in place beside the binary, and the Debian
# package CPack makes of it (scripts/package).
include(GNUInstallDirs)

# The compiler's .comment section is of no use in an installed binary
# (lintian's binary-has-unneeded-section); removed after the install's strip.
find_program(OBJCOPY_PROGRAM objcopy REQUIRED)
install(CODE "execute_process(COMMAND ${OBJCOPY_PROGRAM} --remove-section=.comment
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/stumpmaint\" COMMAND_ERROR_IS_FATAL ANY)")

# Debian wants manual pages and the larger documents gzipped, without a time
# stamp in the header so the package builds the same each time.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(stump_gzipped)
foreach(source doc/stumpmaint.1 README.md doc/changelog)
  get_filename_component(name ${source} NAME)
  set(gz ${CMAKE_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/${source} > ${gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND stump_gzipped ${gz})
endforeach()
add_custom_target(man_page ALL DEPENDS ${stump_gzipped})
install(FILES ${CMAKE_BINARY_DIR}/stumpmaint.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/README.md.gz ${CMAKE_BINARY_DIR}/changelog.gz
  ${CMAKE_SOURCE_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/stumpmaint)
install(FILES ${CMAKE_SOURCE_DIR}/doc/stumpmaint.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME stumpmaint)
# The tags lintian reports that are left as they are, each with its reason.
install(FILES ${CMAKE_SOURCE_DIR}/scripts/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME stumpmaint)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stumpmaint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Stumpshire sysops <sysop@stumpshire.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "team maintenance utility of the Stumpshire BBS door game")
# One string: set() would join a list of them with ";", which then begins
# the Description's lines. CPack puts the summary first and indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[The sysop's utility for the team files, CONFIG.PVL and SYSTEM.PVL of the
Stumpshire one-day cricket door game: an 80x25 text screen for creating,
showing, editing and resetting teams, and commands for scripts and cron.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION utils)  # a sysop's tool, not the game itself
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # stumpmaint_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The completion file is only read where bash-completion is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
