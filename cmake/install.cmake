# Installation where an operator looks for things (GNUInstallDirs): the two
# programs and the set-up helper in bin, the game's texts in share/grimstay,
# the manual pages in section 6; and a Debian package of the same tree.
include(GNUInstallDirs)

set(GRIMSTAY_TEXTS data/instruct.gs data/map1.gs data/map2.gs data/map3.gs data/map4.gs)
set(GRIMSTAY_TEXTS_DIR ${CMAKE_INSTALL_DATADIR}/grimstay)

# grimstay-setup finds the texts relative to its own directory, so that it
# works wherever the tree is installed (another prefix, DESTDIR, a package).
file(RELATIVE_PATH GRIMSTAY_TEXTS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/grimstay)
configure_file(scripts/grimstay-setup.in ${PROJECT_BINARY_DIR}/grimstay-setup @ONLY)

install(TARGETS grimstay initgs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_BINARY_DIR}/grimstay-setup DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${GRIMSTAY_TEXTS} DESTINATION ${GRIMSTAY_TEXTS_DIR})
install(FILES man/grimstay.6 man/initgs.6 man/grimstay-setup.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

if(GRIMSTAY_TESTS)
  add_test(NAME install
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/install_test.sh
                   ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
  # It installs the programs and runs them: an end-to-end test (tests/CMakeLists.txt).
  set_tests_properties(install PROPERTIES LABELS e2e)
endif()

set(CPACK_PACKAGE_NAME grimstay)
set(CPACK_PACKAGE_VENDOR "GRIMSTAY maintainers")
set(CPACK_PACKAGE_CONTACT "Seed 371009fc maintainers <maintainers@users.noreply.c-seed-371009fc.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multi-player assassination game, run as a BBS door")
set(CPACK_PACKAGE_DESCRIPTION
    "GRIMSTAY is a multi-player assassination game for bulletin-board systems.
The BBS starts the door program, grimstay, for one caller at a time, and the
callers share one game: each player hunts his target through the rooms of a
hotel, carries weapons and defences, and trades squeals about where the
others stand.
.
The package holds the door program, the initializer initgs that sets up a
fresh game, the set-up helper grimstay-setup, the game's texts and the
manual pages.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The programs link to the C and C++ runtimes only; dpkg-shlibdeps names
# them with their versions when it is there.
find_program(GRIMSTAY_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(GRIMSTAY_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
include(CPack)
