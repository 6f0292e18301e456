#!/usr/bin/env bash
# Builds the libraries the web build links (zlib, libpng, FreeType) and GoogleTest for the tests,
# with emscripten, from Debian's source packages. They go to a cache outside the clone, shared by
# every clone and kept across `git clean`:
#   ${FLARWICK_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/flarwick-web}/prefix
# Each library is built once; a second run finds its stamp and does nothing. A change of
# emscripten's version builds everything again.
# Installs what it needs (emscripten, dpkg-dev, a source entry for apt) as root or through sudo.
set -euo pipefail

cache=${FLARWICK_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/flarwick-web}
prefix=$cache/prefix
jobs=${FLARWICK_WEB_JOBS:-2}
libraries=(zlib libpng1.6 freetype googletest)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# The installed emscripten, as its package names it (asking emcc itself takes seconds).
toolchain_version() { dpkg-query -W -f='${Version}' emscripten 2>/dev/null || emcc -dumpversion; }

built() { [ -f "$prefix/.stamps/$1" ] && [ "$(cat "$prefix/.stamps/$1")" = "$toolchain" ]; }

all_built() {
  command -v emcc >/dev/null || return 1
  toolchain=$(toolchain_version)
  for lib in "${libraries[@]}"; do built "$lib" || return 1; done
}

if all_built; then
  exit 0
fi

# ---- Tools ------------------------------------------------------------------------------------

missing=()
for p in emscripten dpkg-dev cmake make; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done

# Source packages come from the same archive as the installed ones: the binary entry of the
# release's main suite is copied as a source entry. The security suite is left out, as its
# sources are not always published beside its binaries; the main suite's versions build.
source_list=/etc/apt/sources.list.d/flarwick-web-src.sources
need_update=false
if [ ! -f "$source_list" ] && [ ! -f "${source_list%.sources}.list" ]; then
  . /etc/os-release
  # A stanza of the deb822 lists, or else a one-line entry, for the release's own suite.
  entry=$(awk -v suite="$VERSION_CODENAME" '
            /^[ \t]*$/ { if (match_) { print stanza; printed = 1; exit } stanza = ""; match_ = 0; next }
            /^Types:/ { stanza = stanza "Types: deb-src\n"; next }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) match_ = 1
                         stanza = stanza "Suites: " suite "\nComponents: main\n"; next }
            /^Components:/ { next }
            { stanza = stanza $0 "\n" }
            END { if (match_ && !printed) print stanza }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  if [ -z "$entry" ]; then
    line=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
             awk -v suite="$VERSION_CODENAME" '$1 == "deb" { for (i = 2; i < NF; i++)
               if ($i == suite) { $1 = "deb-src"; NF = i; print $0 " main"; exit } }' || true)
    [ -n "$line" ] && { source_list=${source_list%.sources}.list; entry=$line; }
  fi
  [ -n "$entry" ] || { echo "build-deps: no apt entry for $VERSION_CODENAME to take sources from" >&2; exit 1; }
  printf '%s\n' "$entry" | $sudo tee "$source_list" >/dev/null
  need_update=true
fi

if [ ${#missing[@]} -gt 0 ] || $need_update; then
  [ ${#missing[@]} -gt 0 ] && echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
  fi
fi

toolchain=$(toolchain_version)
# emscripten's tools run on node and need its packaged modules above -O0.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export CCACHE_DISABLE=1  # emcc calls clang itself; ccache in between only misses

# ---- Building ---------------------------------------------------------------------------------

# The unpacked source of a Debian source package, fetched once into the cache.
fetch() {
  local package=$1 dir
  mkdir -p "$cache/src"
  dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" -print -quit)
  if [ -z "$dir" ]; then
    (cd "$cache/src" && apt-get source -qq "$package" >/dev/null 2>&1) ||
      { echo "build-deps: apt-get source $package failed" >&2; exit 1; }
    dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" -print -quit)
  fi
  echo "$dir"
}

# Configures, builds and installs a CMake project for the web into the prefix.
cmake_build() {
  local name=$1 source=$2
  shift 2
  rm -rf "$cache/build/$name"
  emcmake cmake -S "$source" -B "$cache/build/$name" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/build/$name.log" 2>&1
  cmake --build "$cache/build/$name" -j "$jobs" >>"$cache/build/$name.log" 2>&1
  cmake --install "$cache/build/$name" >>"$cache/build/$name.log" 2>&1
}

stamp() {
  mkdir -p "$prefix/.stamps"
  echo "$toolchain" >"$prefix/.stamps/$1"
  echo "build-deps: $1 built"
}

# A stamp from another emscripten marks nothing: start over.
if [ -d "$prefix/.stamps" ] && ! grep -qx "$toolchain" "$prefix"/.stamps/* 2>/dev/null; then
  rm -rf "$prefix" "$cache/build"
fi
mkdir -p "$prefix" "$cache/build"

if ! built zlib; then
  # zlib's CMake files need a file the Debian source leaves out; its own configure works.
  src=$(fetch zlib)
  rm -rf "$cache/build/zlib" && cp -a "$src" "$cache/build/zlib"
  (cd "$cache/build/zlib" &&
    CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j "$jobs" libz.a && emmake make install) >"$cache/build/zlib.log" 2>&1
  stamp zlib
fi

if ! built libpng1.6; then
  cmake_build libpng "$(fetch libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix"
  stamp libpng1.6
fi

if ! built freetype; then
  # No colour-bitmap or shaped faces. Gzipped fonts go through our zlib: FreeType's own copy
  # would define zlib's names a second time beside it.
  cmake_build freetype "$(fetch freetype)" -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  stamp freetype
fi

if ! built googletest; then
  # No threads in the web build; the tests throw, so exceptions are on.
  cmake_build googletest "$(fetch googletest)" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON \
    -DCMAKE_CXX_FLAGS=-fexceptions
  stamp googletest
fi

echo "build-deps: libraries in $prefix"
