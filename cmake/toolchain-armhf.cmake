# Linux on 32-bit ARM with hardware floating point (Debian's armhf, 32-bit
# Raspberry Pi OS), built with Debian's cross compiler g++-arm-linux-gnueabihf:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake
set(GRIMSTAY_TARGET_TRIPLE arm-linux-gnueabihf)
set(GRIMSTAY_DEBIAN_ARCH armhf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(GRIMSTAY_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
# GCC notes at every std::vector iterator passed by value that GCC 7.1
# changed how such arguments are passed on 32-bit ARM; everything here is
# built by one compiler, so the note says nothing.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
