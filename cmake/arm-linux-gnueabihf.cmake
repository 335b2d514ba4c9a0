# Cross build for 32-bit ARM Linux (armhf) with Debian's
# g++-arm-linux-gnueabihf, the libraries of the armhf multiarch packages
# (libmpfr-dev:armhf, libgmp-dev:armhf and libgtest-dev:armhf in
# /usr/lib/arm-linux-gnueabihf, gmp.h in /usr/include/arm-linux-gnueabihf),
# and qemu-user to run what it builds:
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
#
# 32-bit ARM has no x87, so such a build computes over the mpfr backend, and
# its GMP has 32-bit limbs: the build that proves the backend needs no
# 64-bit host.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(STERVOLR_CROSS_TRIPLET arm-linux-gnueabihf)
set(STERVOLR_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
