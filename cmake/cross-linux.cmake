# What the ARM toolchain files share: Debian's cross compiler for
# GRIMSTAY_TARGET_TRIPLE, the target's libraries below /usr/TRIPLE, and
# qemu-user (qemu-user-static) to run the tests built for the target.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${GRIMSTAY_TARGET_TRIPLE}-g++)
# GoogleTest's own project also enables C.
set(CMAKE_C_COMPILER ${GRIMSTAY_TARGET_TRIPLE}-gcc)
set(CMAKE_LIBRARY_ARCHITECTURE ${GRIMSTAY_TARGET_TRIPLE})
set(GRIMSTAY_TARGET_ROOT /usr/${GRIMSTAY_TARGET_TRIPLE})

# Libraries and headers of the target only; programs of the build machine.
# Packages may also be the build machine's: the header-only CLI11 and
# nlohmann_json are the same for every architecture (their CMake files lie
# below /usr/share). GoogleTest is built for the target from its sources
# instead (cmake/googletest.cmake).
set(CMAKE_FIND_ROOT_PATH ${GRIMSTAY_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# ctest and GoogleTest's test discovery run the target's programs through
# qemu-user, which finds the target's loader and libraries below -L.
find_program(GRIMSTAY_QEMU_PROGRAM ${GRIMSTAY_QEMU})
if(GRIMSTAY_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GRIMSTAY_QEMU_PROGRAM} -L ${GRIMSTAY_TARGET_ROOT})
endif()
