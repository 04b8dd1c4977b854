# GoogleTest for a cross build: the build machine's libgtest is of the wrong
# architecture, so GoogleTest is built for the target from Debian's sources
# (package googletest), which names its targets as find_package(GTest) does
# (GTest::gtest_main).
set(GRIMSTAY_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for a cross build")
set(GRIMSTAY_GOOGLETEST_FOUND OFF)
if(EXISTS ${GRIMSTAY_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(GRIMSTAY_GOOGLETEST_FOUND ON)
endif()

function(grimstay_build_googletest)
  # Its options take these values (its CMake version would otherwise let
  # option() override them).
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  add_subdirectory(${GRIMSTAY_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Its code is not ours: our warning options, and -Werror, stay off it.
  foreach(library gtest gtest_main)
    set_property(TARGET ${library} PROPERTY COMPILE_OPTIONS -w)
  endforeach()
endfunction()
