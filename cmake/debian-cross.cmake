# What a cross build for Linux with one of Debian's cross toolchains and the
# libraries of the multiarch packages needs, for the toolchain file that
# sets STERVOLR_CROSS_TRIPLET (aarch64-linux-gnu, arm-linux-gnueabihf),
# CMAKE_SYSTEM_PROCESSOR and STERVOLR_CROSS_QEMU (the qemu-user program)
# and then includes this file.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${STERVOLR_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${STERVOLR_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${STERVOLR_CROSS_TRIPLET})

# Two roots: the cross toolchain's own (/usr/TRIPLET: its C library and
# libstdc++ in lib/, their headers in include/) and the machine's, where
# multiarch keeps the foreign packages under lib/TRIPLET and
# include/TRIPLET. Libraries, headers and package files are looked for
# under these roots only; the programs that run during the build (the
# emulator among them) are the machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${STERVOLR_CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CMAKE_LIBRARY_ARCHITECTURE already sends every search under "/" to the
# TRIPLET directories. The machine's own x86-64 directories are ignored
# besides, so that not even a hint or a prefix given to find_library or
# find_path can bring in an x86-64 library where the foreign one is missing.
set(STERVOLR_HOST_ONLY_PATHS
    /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu /usr/local/lib/x86_64-linux-gnu
    /usr/include/x86_64-linux-gnu
    /usr/lib/x86_64-linux-gnu/cmake /usr/lib/x86_64-linux-gnu/pkgconfig)
list(APPEND CMAKE_IGNORE_PATH ${STERVOLR_HOST_ONLY_PATHS})
list(APPEND CMAKE_SYSTEM_IGNORE_PATH ${STERVOLR_HOST_ONLY_PATHS})

# pkg-config, where a project asks it, reads the foreign package files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${STERVOLR_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# What the build produces runs under qemu-user, with the cross toolchain's
# root as the emulator's prefix: a path that the program or its dynamic
# loader opens is looked for under /usr/TRIPLET first and on the machine
# itself when it is not there. So the loader (/lib/ld-linux-aarch64.so.1,
# /lib/ld-linux-armhf.so.3) and the libraries only the cross toolchain ships
# (libasan.so.8 and the like, in lib/) come from the cross root, while
# libc.so.6, libstdc++.so.6, libmpfr.so.6 and libgmp.so.10 are found in
# /lib/TRIPLET and /usr/lib/TRIPLET, where the loader looks before lib/.
set(CMAKE_CROSSCOMPILING_EMULATOR ${STERVOLR_CROSS_QEMU};-L;/usr/${STERVOLR_CROSS_TRIPLET})
