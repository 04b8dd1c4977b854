# Linux on 64-bit ARM (Debian's arm64, 64-bit Raspberry Pi OS), built with
# Debian's cross compiler g++-aarch64-linux-gnu:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake
set(GRIMSTAY_TARGET_TRIPLE aarch64-linux-gnu)
set(GRIMSTAY_DEBIAN_ARCH arm64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GRIMSTAY_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
