# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64,
# the posix thread model where it is installed), its programs run under wine
# (Debian's wine64):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
#
# An x86-64 Windows machine has an x87, so the build computes over the x87
# backend; MPFR is neither looked for nor needed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(STERVOLR_MINGW_TRIPLET x86_64-w64-mingw32)
find_program(STERVOLR_MINGW_CXX NAMES ${STERVOLR_MINGW_TRIPLET}-g++-posix ${STERVOLR_MINGW_TRIPLET}-g++)
if(NOT STERVOLR_MINGW_CXX)
  message(FATAL_ERROR "no ${STERVOLR_MINGW_TRIPLET}-g++: install g++-mingw-w64-x86-64-posix")
endif()
set(CMAKE_CXX_COMPILER ${STERVOLR_MINGW_CXX})
string(REGEX REPLACE "g\\+\\+(-posix)?$" "gcc\\1" STERVOLR_MINGW_CC ${STERVOLR_MINGW_CXX})
set(CMAKE_C_COMPILER ${STERVOLR_MINGW_CC})
set(CMAKE_RC_COMPILER ${STERVOLR_MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw-w64 root only, never the
# machine's; the programs that run during the build are the machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${STERVOLR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically: stervolr.exe needs no DLL beside it, only the system's
# own (KERNEL32.dll and msvcrt.dll).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# What the build produces runs under wine. wine64's program is not on PATH
# (Debian keeps it in /usr/lib/wine). Its prefix, the Windows installation
# it runs in, lives in the build folder, so a machine needs no set-up in a
# home folder; the first start creates it. WINEDEBUG=-all keeps wine's own
# diagnostics out of every standard error, and the two empty DLL overrides
# keep the prefix's creation from asking for the Mono and Gecko installers.
find_program(STERVOLR_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(STERVOLR_WINE NAMES wine64 wine)
if(STERVOLR_WINE)
  get_filename_component(STERVOLR_WINE_DIR ${STERVOLR_WINE} DIRECTORY)
  find_program(STERVOLR_WINESERVER NAMES wineserver64 wineserver PATHS ${STERVOLR_WINE_DIR} NO_DEFAULT_PATH)
  set(STERVOLR_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env;WINEDEBUG=-all;WINEPREFIX=${STERVOLR_WINEPREFIX};WINEDLLOVERRIDES=mscoree,mshtml=;${STERVOLR_WINE})
endif()
