# Cross build for ARM64 Linux with Debian's g++-aarch64-linux-gnu, the
# libraries of the arm64 multiarch packages (libmpfr-dev:arm64 and
# libgmp-dev:arm64 in /usr/lib/aarch64-linux-gnu, gmp.h in
# /usr/include/aarch64-linux-gnu), and qemu-user to run what it builds:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# ARM64 has no x87, so such a build computes over the mpfr backend.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(STERVOLR_CROSS_TRIPLET aarch64-linux-gnu)
set(STERVOLR_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
