# Read by CPack (CPACK_PROJECT_CONFIG_FILE) for a cross build's package: the
# package's Depends from dpkg-shlibdeps over the programs built for the
# target. The target's runtimes on this machine belong to Debian's cross
# packages (libc6-arm64-cross, whose shlibs file says libc6:arm64), so the
# names are turned into those of the target's own packages (libc6).
file(STRINGS ${CPACK_GRIMSTAY_CROSS_PROGRAMS} programs)
set(work ${CPACK_TOPLEVEL_DIRECTORY}/grimstay-shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control)
execute_process(COMMAND dpkg-shlibdeps -O -l${CPACK_GRIMSTAY_TARGET_ROOT}/lib ${programs}
                WORKING_DIRECTORY ${work} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
file(REMOVE_RECURSE ${work})
if(NOT result EQUAL 0 OR NOT output MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${programs}: ${errors}")
endif()
string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" depends "${CMAKE_MATCH_1}")
string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" depends "${depends}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
