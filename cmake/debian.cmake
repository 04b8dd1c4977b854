# The Debian package, built by CPack (make package), installing into /usr.
#
# grimstay is a game, so its programs go to /usr/games with their manual
# pages in section 6, as Debian's policy says of games. initgs and
# grimstay-setup go with it: they only set up the game's own files, are run
# by whoever the BBS runs the door as (not by root), and are no use without
# the door. gsadmin is no game but the operator's tool for running one, so
# it goes where the FHS puts the programs of the administrator, /usr/sbin,
# with its page in section 8, that of administration commands. The package also carries what every Debian package must: the
# licence as a machine-readable copyright file, a Debian changelog, and
# manual pages compressed with gzip -9n (no name, no time stamp).

set(GRIMSTAY_MAINTAINER "GRIMSTAY authors <grimstay@users.noreply.example.org>"
    CACHE STRING "The Debian package's maintainer: a name and an e-mail address in angle brackets")
if(NOT GRIMSTAY_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "GRIMSTAY_MAINTAINER must be a name and an address, as in "
                      "\"Jane Doe <jane@example.org>\", not \"${GRIMSTAY_MAINTAINER}\"")
endif()

# The package's own revision of this upstream version: a new package of the
# same source counts it up.
set(GRIMSTAY_DEBIAN_REVISION 1)
set(GRIMSTAY_DEBIAN_VERSION ${PROJECT_VERSION}-${GRIMSTAY_DEBIAN_REVISION})
set(GRIMSTAY_DEBIAN_PREFIX /usr)
set(GRIMSTAY_GAMESDIR games)
set(debian_dir ${PROJECT_BINARY_DIR}/debian)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/grimstay)

# The copyright file in the format of Debian's copyright-format 1.0, with the
# licence's own text: the holder from its copyright line, and the paragraphs
# after it as the licence's text. Debian calls the MIT licence "Expat".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE holds no copyright line followed by the licence's text")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" text)
# Each line of the text indented by one blank, an empty line written " .".
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
file(CONFIGURE OUTPUT ${debian_dir}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: GRIMSTAY

Files: *
Copyright: ${holder}
License: Expat
 ${text}
" @ONLY)

# The changelog's one entry names this version. Its date is SOURCE_DATE_EPOCH
# when that is set (for a reproducible package), otherwise the time of the
# configuration.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${debian_dir}/changelog.Debian.txt @ONLY)

# The compressed changelog and manual pages are made at build time, each
# copied under its installed name into debian/gz and compressed there (gzip
# -f replaces the copy by the .gz beside it). Without gzip the package
# cannot be made, but playing and a plain install still can.
find_program(GRIMSTAY_GZIP gzip)
set(pages_gz ${GRIMSTAY_PAGES})
list(TRANSFORM pages_gz REPLACE "(.+)" "${debian_dir}/gz/\\1.gz")
if(GRIMSTAY_GZIP)
  set(compressed)
  function(grimstay_compressed source name)
    set(output ${debian_dir}/gz/${name}.gz)
    add_custom_command(OUTPUT ${output}
                       COMMAND ${CMAKE_COMMAND} -E copy ${source} ${debian_dir}/gz/${name}
                       COMMAND ${GRIMSTAY_GZIP} -9nf ${debian_dir}/gz/${name}
                       DEPENDS ${source} VERBATIM)
    set(compressed ${compressed} ${output} PARENT_SCOPE)
  endfunction()
  grimstay_compressed(${debian_dir}/changelog.Debian.txt changelog.Debian)
  foreach(page ${GRIMSTAY_PAGES} ${GRIMSTAY_ADMIN_PAGE})
    grimstay_compressed(${PROJECT_SOURCE_DIR}/man/${page} ${page})
  endforeach()
  add_custom_target(grimstay_debian_files ALL DEPENDS ${compressed})
else()
  install(CODE "message(FATAL_ERROR \"The Debian package needs gzip, which was not found\")"
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

grimstay_setup_script(${debian_dir}/grimstay-setup ${CMAKE_INSTALL_PREFIX}/${GRIMSTAY_GAMESDIR})
install(TARGETS grimstay initgs RUNTIME DESTINATION ${GRIMSTAY_GAMESDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(PROGRAMS ${debian_dir}/grimstay-setup DESTINATION ${GRIMSTAY_GAMESDIR} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${pages_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT debian EXCLUDE_FROM_ALL)
# The package is whole only with gsadmin, which needs CLI11 and nlohmann_json
# to build; make package insists on them.
if(GRIMSTAY_WITH_ADMIN)
  install(TARGETS gsadmin RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${debian_dir}/gz/${GRIMSTAY_ADMIN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
          COMPONENT debian EXCLUDE_FROM_ALL)
else()
  install(CODE "message(FATAL_ERROR \"The Debian package needs gsadmin, which was not built: configure with \"
                                    \"GRIMSTAY_ADMIN=ON (CLI11 and nlohmann_json; make package does)\")"
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
install(FILES ${debian_dir}/copyright ${debian_dir}/gz/changelog.Debian.gz DESTINATION ${doc_dir}
        COMPONENT debian EXCLUDE_FROM_ALL)
# The one lintian warning that does not apply to a package made outside
# Debian, with the reason in the file.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME grimstay COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME grimstay)
set(CPACK_PACKAGE_VENDOR "the GRIMSTAY authors")
set(CPACK_PACKAGE_CONTACT ${GRIMSTAY_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GRIMSTAY_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multi-player assassination game, run as a BBS door")
set(CPACK_PACKAGE_DESCRIPTION
    "GRIMSTAY is a multi-player assassination game for bulletin-board systems.
The BBS starts the door program, grimstay, for one caller at a time, and the
callers share one game: each player hunts his target through the rooms of a
hotel, carries weapons and defences, and trades squeals about where the
others stand.
.
The package holds the door program, the initializer initgs that sets up a
fresh game, the set-up helper grimstay-setup, the operator's tool gsadmin
(players, checks and repairs, exports, score bulletins, the visits running
now), the game's texts and the manual pages.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${GRIMSTAY_DEBIAN_PREFIX})
# One package of the texts and the Debian layout; the plain layout's
# programs and pages stay out of it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL texts debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GRIMSTAY_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The programs link to the C and C++ runtimes only; dpkg-shlibdeps names
# them with their versions when it is there. A cross build (the toolchain
# files in cmake/) packages for the target's architecture and finds the
# target's runtimes below its root, after the programs are built.
find_program(GRIMSTAY_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(CMAKE_CROSSCOMPILING)
  if(NOT GRIMSTAY_DEBIAN_ARCH OR NOT GRIMSTAY_TARGET_ROOT)
    message(FATAL_ERROR "A cross build needs a toolchain file that sets GRIMSTAY_DEBIAN_ARCH and "
                        "GRIMSTAY_TARGET_ROOT, as cmake/toolchain-arm64.cmake does")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${GRIMSTAY_DEBIAN_ARCH})
  set(CPACK_GRIMSTAY_TARGET_ROOT ${GRIMSTAY_TARGET_ROOT})
  set(CPACK_GRIMSTAY_CROSS_PROGRAMS ${debian_dir}/programs.txt)
  set(cross_programs "$<TARGET_FILE:grimstay>\n$<TARGET_FILE:initgs>\n")
  if(GRIMSTAY_WITH_ADMIN)
    string(APPEND cross_programs "$<TARGET_FILE:gsadmin>\n")
  endif()
  file(GENERATE OUTPUT ${CPACK_GRIMSTAY_CROSS_PROGRAMS} CONTENT "${cross_programs}")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cross-depends.cmake)
elseif(GRIMSTAY_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
include(CPack)
