# Cross build for ARM64 Linux with Debian's g++-aarch64-linux-gnu, the
# libraries of the arm64 multiarch packages (libmpfr-dev:arm64 and
# libgmp-dev:arm64 in /usr/lib/aarch64-linux-gnu, gmp.h in
# /usr/include/aarch64-linux-gnu), and qemu-user to run what it builds:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# ARM64 has no x87, so such a build computes over the mpfr backend.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Two roots: the cross toolchain's own (/usr/aarch64-linux-gnu: its C
# library and libstdc++ in lib/, their headers in include/) and the
# machine's, where multiarch keeps the arm64 packages under
# lib/aarch64-linux-gnu and include/aarch64-linux-gnu. Libraries, headers
# and package files are looked for under these roots only; the programs
# that run during the build (the emulator among them) are the machine's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CMAKE_LIBRARY_ARCHITECTURE already sends every search under "/" to the
# aarch64-linux-gnu directories. The machine's own x86-64 directories are
# ignored besides, so that not even a hint or a prefix given to find_library
# or find_path can bring in an x86-64 library where the arm64 one is
# missing.
set(STERVOLR_HOST_ONLY_PATHS
    /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu /usr/local/lib/x86_64-linux-gnu
    /usr/include/x86_64-linux-gnu
    /usr/lib/x86_64-linux-gnu/cmake /usr/lib/x86_64-linux-gnu/pkgconfig)
list(APPEND CMAKE_IGNORE_PATH ${STERVOLR_HOST_ONLY_PATHS})
list(APPEND CMAKE_SYSTEM_IGNORE_PATH ${STERVOLR_HOST_ONLY_PATHS})

# pkg-config, where a project asks it, reads the arm64 package files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# What the build produces runs under qemu-user, with the cross toolchain's
# root as the emulator's prefix: a path that the program or its dynamic
# loader opens is looked for under /usr/aarch64-linux-gnu first and on the
# machine itself when it is not there. So the loader
# (/lib/ld-linux-aarch64.so.1) and the libraries only the cross toolchain
# ships (libasan.so.8 and the like, in lib/) come from the cross root, while
# libc.so.6, libstdc++.so.6, libmpfr.so.6 and libgmp.so.10 are found in
# /lib/aarch64-linux-gnu and /usr/lib/aarch64-linux-gnu, where the loader
# looks before lib/.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/usr/aarch64-linux-gnu)
