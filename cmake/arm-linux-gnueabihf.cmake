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
# 64-bit host. The layout of the roots is that of cmake/aarch64-linux-gnu.cmake.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Not even a hint or a prefix may bring in an x86-64 library where the armhf
# one is missing.
set(STERVOLR_HOST_ONLY_PATHS
    /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu /usr/local/lib/x86_64-linux-gnu
    /usr/include/x86_64-linux-gnu
    /usr/lib/x86_64-linux-gnu/cmake /usr/lib/x86_64-linux-gnu/pkgconfig)
list(APPEND CMAKE_IGNORE_PATH ${STERVOLR_HOST_ONLY_PATHS})
list(APPEND CMAKE_SYSTEM_IGNORE_PATH ${STERVOLR_HOST_ONLY_PATHS})

set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Under qemu-arm with the cross toolchain's root as the emulator's prefix:
# the loader (/lib/ld-linux-armhf.so.3) from there, libc, libstdc++, MPFR
# and GMP from /lib/arm-linux-gnueabihf and /usr/lib/arm-linux-gnueabihf.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-L;/usr/arm-linux-gnueabihf)
