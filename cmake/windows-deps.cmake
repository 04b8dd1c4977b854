# A build for Windows on Debian (cmake/mingw-w64.cmake) finds no package for
# its target: the header-only CLI11 and nlohmann_json are taken from the
# host's headers, copied alone into the build tree so that no other host
# header is seen; GoogleTest is built from Debian's sources, as for every
# cross build (cmake/googletest.cmake). The tests run under Wine
# (cmake/wine-run.sh.in).
set(hostheaders ${PROJECT_BINARY_DIR}/hostheaders)
foreach(folder CLI nlohmann)
  if(EXISTS /usr/include/${folder})
    file(COPY /usr/include/${folder} DESTINATION ${hostheaders})
  endif()
endforeach()
if(EXISTS ${hostheaders}/CLI/CLI.hpp)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${hostheaders})
  set(CLI11_FOUND TRUE)
endif()
if(EXISTS ${hostheaders}/nlohmann/json.hpp)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${hostheaders})
  set(nlohmann_json_FOUND TRUE)
endif()

# Every program the tests run, and the tests themselves, run under Wine,
# in a Wine prefix of the build tree's own.
find_program(GRIMSTAY_WINE wine)
if(GRIMSTAY_WINE)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run.sh @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run.sh)
endif()
