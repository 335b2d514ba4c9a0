#!/usr/bin/env bash
# Installs the Debian packages that a goal needs and this machine lacks:
#   demo  the program built and run on the sample batch
#   test  every test of `make test` and `make test-mpfr`
#   windows  the Windows build and its tests under wine (make windows-test,
#            make package-windows)
#   web   the WebAssembly build (emscripten, and GMP's and MPFR's Debian
#         sources for wasm32, so a deb-src entry for the archive the machine
#         already uses), Node.js to run it, and the page's tests in Debian's
#         headless Chromium (make web, make web-test, make package-web)
#   ci    all of that, the ARM64 and 32-bit ARM cross builds and their
#         emulators, the package
#         checks and the fuzzing replay
# As root it runs apt-get itself, through sudo where that needs no password;
# otherwise it prints the one command to run and stops with exit code 1.
set -euo pipefail

goal=${1:-test}
packages=()
need() {  # need PACKAGE TEST...: the package, unless the test holds
  local package=$1
  shift
  "$@" > /dev/null 2>&1 || packages+=("$package")
}
have() { command -v "$1"; }
file_exists() { [ -e "$1" ]; }

need g++ have g++
need cmake have cmake
need make have make
need libc-bin have iconv
case $goal in
  demo)
    # Without an x87 the program computes with MPFR.
    [ "$(uname -m)" = x86_64 ] || need libmpfr-dev file_exists /usr/include/mpfr.h
    ;;
  windows | web) ;;
  test | ci)
    need libgtest-dev file_exists /usr/include/gtest/gtest.h
    need libmpfr-dev file_exists /usr/include/mpfr.h
    need binutils have objdump
    need bsdutils have script
    need util-linux have setsid
    ;;
  *)
    echo "usage: $0 demo|test|windows|web|ci" >&2
    exit 2
    ;;
esac
# The Windows build: the cross compiler, GoogleTest's sources, wine to run
# what it builds, groff for the manual as text, unzip for the zip's check.
# The Linux build of `make windows-test` needs what `make test` needs.
if [ "$goal" = windows ] || [ "$goal" = ci ]; then
  need libgtest-dev file_exists /usr/include/gtest/gtest.h
  need libmpfr-dev file_exists /usr/include/mpfr.h
  need g++-mingw-w64-x86-64-posix have x86_64-w64-mingw32-g++-posix
  need googletest file_exists /usr/src/googletest/googletest/CMakeLists.txt
  need wine64 file_exists /usr/lib/wine/wine64
  need groff-base have groff
  need unzip have unzip
  need file have file
  need procps have ps
fi
# The wasm build: emscripten (Debian's runs under Node.js), m4 and
# dpkg-source for GMP's and MPFR's sources, python3 for the page's static
# server, Chromium and its WebDriver with Selenium for the page's tests (npm
# for axe-core, its accessibility checker, from the npm registry), zip
# for the site's archive, npm for the npm package and its test. Debian's GMP and MPFR sources come by apt-get
# source, which needs a deb-src entry (added below).
deb_src=false
if [ "$goal" = web ] || [ "$goal" = ci ]; then
  need libgtest-dev file_exists /usr/include/gtest/gtest.h
  need libmpfr-dev file_exists /usr/include/mpfr.h
  need emscripten have emcc
  need nodejs have node
  need npm have npm
  need m4 have m4
  need dpkg-dev have dpkg-source
  need python3 have python3
  need chromium have chromium
  need chromium-driver have chromedriver
  need python3-selenium file_exists /usr/lib/python3/dist-packages/selenium
  need zip have zip
  need unzip have unzip
  apt-get indextargets --format '$(IDENTIFIER)' 2> /dev/null | grep -qx Sources || deb_src=true
fi
arm64=()
armhf=()
if [ "$goal" = ci ]; then
  need g++-aarch64-linux-gnu have aarch64-linux-gnu-g++
  need qemu-user have qemu-aarch64
  need dpkg-dev have dpkg-shlibdeps
  need file have file
  need lintian have lintian
  need clang have clang++
  need libclang-rt-14-dev file_exists /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a
  [ -e /usr/lib/aarch64-linux-gnu/libmpfr.so ] || arm64+=(libmpfr-dev:arm64)
  [ -e /usr/lib/aarch64-linux-gnu/libgtest.a ] || arm64+=(libgtest-dev:arm64)
  need g++-arm-linux-gnueabihf have arm-linux-gnueabihf-g++
  [ -e /usr/lib/arm-linux-gnueabihf/libmpfr.so ] || armhf+=(libmpfr-dev:armhf)
  [ -e /usr/lib/arm-linux-gnueabihf/libgtest.a ] || armhf+=(libgtest-dev:armhf)
fi

[ "${#packages[@]}" -gt 0 ] || [ "${#arm64[@]}" -gt 0 ] || [ "${#armhf[@]}" -gt 0 ] || $deb_src || exit 0

if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo > /dev/null 2>&1 && sudo -n true 2> /dev/null; then
  as_root=(sudo)
else
  echo "missing for 'make $goal': ${packages[*]} ${arm64[*]} ${armhf[*]}" >&2
  [ "${#arm64[@]}" -eq 0 ] || echo "run: sudo dpkg --add-architecture arm64" >&2
  [ "${#armhf[@]}" -eq 0 ] || echo "run: sudo dpkg --add-architecture armhf" >&2
  ! $deb_src || echo "add a deb-src entry for the Debian archive to the apt sources" >&2
  echo "run: sudo apt-get update && sudo apt-get install --no-install-recommends ${packages[*]} ${arm64[*]} ${armhf[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ "${#arm64[@]}" -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "adding the arm64 architecture to dpkg"
  "${as_root[@]}" dpkg --add-architecture arm64
fi
if [ "${#armhf[@]}" -gt 0 ] && ! dpkg --print-foreign-architectures | grep -qx armhf; then
  echo "adding the armhf architecture to dpkg"
  "${as_root[@]}" dpkg --add-architecture armhf
fi
# The source entries mirror the machine's own Debian entries (deb822
# stanzas of debian.sources, or the "deb" lines of sources.list), so the
# sources come from the archive and release the binaries come from.
if $deb_src; then
  echo "adding deb-src entries for the Debian archive"
  if [ -e /etc/apt/sources.list.d/debian.sources ]; then
    sed -n 's/^Types:.*/Types: deb-src/; /^#/!p' /etc/apt/sources.list.d/debian.sources \
      | "${as_root[@]}" tee /etc/apt/sources.list.d/stervolr-deb-src.sources > /dev/null
  else
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list \
      | "${as_root[@]}" tee /etc/apt/sources.list.d/stervolr-deb-src.list > /dev/null
  fi
fi
echo "installing: ${packages[*]} ${arm64[*]} ${armhf[*]}"
"${as_root[@]}" apt-get update -qq
[ "${#packages[@]}" -eq 0 ] && [ "${#arm64[@]}" -eq 0 ] && [ "${#armhf[@]}" -eq 0 ] && exit 0
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" "${arm64[@]}" "${armhf[@]}"
