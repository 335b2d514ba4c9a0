# WebAssembly (wasm32) with Debian's emscripten, over GMP and MPFR built for
# wasm32 from Debian's own sources (scripts/build-wasm-libraries.sh):
#
#   bash scripts/build-wasm-libraries.sh build-web/wasm-libraries
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake
#
# `make web` does both. The program becomes stervolr.js with stervolr.wasm,
# which Node.js runs as the program itself and the page's worker runs for
# the page; wasm32 has no x87, so it computes over the mpfr backend.
#
# The libraries are looked for in STERVOLR_WASM_LIBRARIES, by default
# wasm-libraries/ in the build folder.
set(STERVOLR_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where Debian's emscripten lives")
include(${STERVOLR_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emscripten runs its JavaScript parts with the machine's Node.js
# and needs Debian's Node.js modules (acorn) on the way; a Node.js from
# elsewhere does not look there. Every compile and link goes through this
# launcher, so the build needs no variable set beforehand.
set(STERVOLR_NODE_PATH /usr/share/nodejs:/usr/lib/nodejs)
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=${STERVOLR_NODE_PATH})
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=${STERVOLR_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${STERVOLR_NODE_PATH})
set(ENV{NODE_PATH} ${STERVOLR_NODE_PATH})

if(NOT STERVOLR_WASM_LIBRARIES)
  set(STERVOLR_WASM_LIBRARIES ${CMAKE_BINARY_DIR}/wasm-libraries)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${STERVOLR_WASM_LIBRARIES})
# The try-compiles of CMake's checks see the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STERVOLR_WASM_LIBRARIES)
