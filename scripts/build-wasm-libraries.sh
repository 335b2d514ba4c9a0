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

# apt checked the downloads against the archive's signed index; unpacking
# checks each file against the checksums the .dsc lists, so a cached source
# that changed since is refused.
unpack() {
  rm -rf gmp mpfr
  dpkg-source -x gmp_*.dsc gmp > /dev/null
  dpkg-source -x mpfr4_*.dsc mpfr > /dev/null
}

# The libraries' licence texts, Debian's copyright files and the source
# packages they were built from, in PREFIX/licences: whatever carries the
# program linked with them carries these.
install_licences() {
  local dir=$prefix/licences
  rm -rf "$dir"
  mkdir -p "$dir"
  cp gmp/COPYING.LESSERv3 "$dir/LGPL-3.txt"
  cp gmp/COPYINGv3 "$dir/GPL-3.txt"
  cp gmp/debian/copyright "$dir/gmp-copyright.txt"
  cp mpfr/debian/copyright "$dir/mpfr-copyright.txt"
  # gmp_6.2.1+dfsg1-1.1.dsc: the source package gmp, version 6.2.1+dfsg1-1.1
  printf '%s\n' $versions | sed 's/\.dsc$//; s/_/ /' > "$dir/sources.txt"
}

if [ -e "$stamp" ] && [ "$(cat "$stamp")" = "$versions" ] &&
  [ -e "$prefix/lib/libgmp.a" ] && [ -e "$prefix/lib/libmpfr.a" ]; then
  [ -d gmp ] && [ -d mpfr ] || unpack
  install_licences
  exit 0
fi
rm -f "$stamp"
unpack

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
install_licences
echo "$versions" > "$stamp"
