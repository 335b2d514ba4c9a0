#!/usr/bin/env bash
# GMP and MPFR for wasm32, from Debian's own source packages, built with
# emscripten into PREFIX (static libraries and their headers).
#
#   build-wasm-libraries.sh PREFIX [JOBS]
#
# Built once: a PREFIX that holds both libraries from the same source
# versions is left as it is. The sources are unpacked and built in
# PREFIX/src, next to the result, so a clean of the build folder removes
# everything.
set -euo pipefail

prefix=$(realpath -m "$1")
jobs=${2:-2}
work=$prefix/src
stamp=$prefix/.built

if ! command -v emconfigure > /dev/null; then
  echo "emconfigure not found: run 'bash scripts/install-dependencies.sh web'" >&2
  exit 1
fi

# Debian's emscripten runs under Node.js and wants Debian's Node.js modules
# (acorn); a Node.js from elsewhere does not look in their folder.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs:/usr/lib/nodejs

mkdir -p "$work"
cd "$work"
# The sources are fetched once; the versions they carry name the build.
if ! ls gmp_*.dsc mpfr4_*.dsc > /dev/null 2>&1; then
  apt-get source --download-only gmp mpfr4
fi
versions=$(ls gmp_*.dsc mpfr4_*.dsc)
if [ -e "$stamp" ] && [ "$(cat "$stamp")" = "$versions" ] &&
  [ -e "$prefix/lib/libgmp.a" ] && [ -e "$prefix/lib/libmpfr.a" ]; then
  exit 0
fi
rm -rf gmp mpfr "$stamp"
# apt checked the downloads against the archive's signed index; unpacking
# checks each file against the checksums the .dsc lists, so a cached source
# that changed since is refused.
dpkg-source -x gmp_*.dsc gmp > /dev/null
dpkg-source -x mpfr4_*.dsc mpfr > /dev/null

# Debian's GMP source leaves the manual out, but its configure still writes
# doc/Makefile: a stub that builds nothing stands in for it.
if [ ! -e gmp/doc/Makefile.in ]; then
  mkdir -p gmp/doc
  printf 'all:\ninstall:\ncheck:\nclean:\ndistclean:\n\trm -f Makefile\n.PHONY: all install check clean distclean\n' \
    > gmp/doc/Makefile.in
fi

# No assembly: wasm32 is no CPU that GMP knows, so its portable C code with
# 32-bit limbs. -O2, and nothing that changes how MPFR rounds.
flags="-O2"
(
  cd gmp
  emconfigure ./configure --host=none --disable-assembly --enable-static --disable-shared \
    --prefix="$prefix" CFLAGS="$flags" > configure.log 2>&1 || { tail -30 configure.log >&2; exit 1; }
  emmake make -j "$jobs" > make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  emmake make install > install.log 2>&1 || { tail -30 install.log >&2; exit 1; }
)
(
  cd mpfr
  emconfigure ./configure --host=none --enable-static --disable-shared --with-gmp="$prefix" \
    --disable-thread-safe --prefix="$prefix" CFLAGS="$flags" > configure.log 2>&1 || { tail -30 configure.log >&2; exit 1; }
  emmake make -j "$jobs" -C src > make.log 2>&1 || { tail -30 make.log >&2; exit 1; }
  emmake make -C src install > install.log 2>&1 || { tail -30 install.log >&2; exit 1; }
)
echo "$versions" > "$stamp"
