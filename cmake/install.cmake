# Installation, in two layouts of the same files.
#
# A plain install (make install, cmake --install) puts things where an
# operator looks for them below any prefix (GNUInstallDirs): the two programs
# and the set-up helper in bin, the game's texts in share/grimstay, the
# manual pages in section 6; gsadmin, the operator's tool, in sbin with its
# page in section 8, as the tools that administer a system are. Its
# components are "programs" and "texts".
#
# The Debian package (make package) is laid out as Debian's policy wants a
# game: the programs in /usr/games, the manual pages compressed, the
# copyright file and the Debian changelog in /usr/share/doc/grimstay, and
# gsadmin in /usr/sbin. It is made of the components "texts" and "debian";
# "debian" is left out of a plain install.
include(GNUInstallDirs)

set(GRIMSTAY_TEXTS data/instruct.gs data/map1.gs data/map2.gs data/map3.gs data/map4.gs)
set(GRIMSTAY_TEXTS_DIR ${CMAKE_INSTALL_DATADIR}/grimstay)
set(GRIMSTAY_PAGES grimstay.6 initgs.6 grimstay-setup.6)
set(GRIMSTAY_ADMIN_PAGE gsadmin.8)

# grimstay-setup finds the texts relative to its own directory, so that it
# works wherever the tree is installed (another prefix, DESTDIR, a package).
# Each layout gets its own copy, made for the directory it is installed in.
function(grimstay_setup_script output bindir)
  file(RELATIVE_PATH GRIMSTAY_TEXTS_FROM_BIN ${bindir} ${CMAKE_INSTALL_FULL_DATADIR}/grimstay)
  configure_file(${PROJECT_SOURCE_DIR}/scripts/grimstay-setup.in ${output} @ONLY)
endfunction()

grimstay_setup_script(${PROJECT_BINARY_DIR}/grimstay-setup ${CMAKE_INSTALL_FULL_BINDIR})
install(TARGETS grimstay initgs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(PROGRAMS ${PROJECT_BINARY_DIR}/grimstay-setup DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
list(TRANSFORM GRIMSTAY_PAGES PREPEND man/ OUTPUT_VARIABLE pages)
install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT programs)
if(GRIMSTAY_WITH_ADMIN)
  install(TARGETS gsadmin RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT programs)
  install(FILES man/${GRIMSTAY_ADMIN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT programs)
endif()
install(FILES ${GRIMSTAY_TEXTS} DESTINATION ${GRIMSTAY_TEXTS_DIR} COMPONENT texts)

# Left out of a cross build: its shell scripts start the installed programs
# themselves, which a kernel without a binfmt_misc handler for the target
# cannot run (tests/package_check.sh checks what can be checked).
if(GRIMSTAY_WITH_TESTS AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME install
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/install_test.sh
                   ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
  # It installs the programs and runs them: an end-to-end test (tests/CMakeLists.txt).
  set_tests_properties(install PROPERTIES LABELS e2e)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/debian.cmake)
