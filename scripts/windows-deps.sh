#!/usr/bin/env bash
# Builds the intro's libraries for 64-bit Windows (static, MinGW-w64) from Debian's source packages of
# the very versions the Linux build links: SDL2, zlib, libpng, libogg, libvorbis, and GoogleTest for the
# cross-built unit tests. The sources come through apt-get with a private configuration kept in the
# build folder (the machine's own apt sources stay as they are); apt checks every downloaded file
# against the signed index. The result goes to <build>/deps and is reused while the versions, the
# compiler and the recipe number below stay the same.
# Usage: scripts/windows-deps.sh [build-windows]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/source_packages.sh
root=$PWD
build=$(realpath -m "${1:-build-windows}")
prefix=$build/deps
work=$build/deps-work
toolchain=$root/cmake/mingw-w64.cmake
jobs=$(nproc)

# The Linux build's packages; each names its source package and version.
dev_packages=(libsdl2-dev zlib1g-dev libpng-dev libogg-dev libvorbis-dev googletest)
source_packages_of sources "${dev_packages[@]}"
# Raise when the way the libraries are built changes, so that the prefix is built afresh.
recipe=1
key=$(
  printf '%s\n' "${sources[@]}"
  x86_64-w64-mingw32-g++-posix --version | head -1
  echo "recipe $recipe"
)
if prefix_up_to_date "$prefix" "$key"; then
  echo "windows-deps: up to date in $prefix"
  exit 0
fi
echo "windows-deps: building ${sources[*]} into $prefix"
start=$(date +%s)
rm -rf "$prefix" "$work"
mkdir -p "$prefix"

fetch_source_packages windows-deps "$work" "${sources[@]}"
srcdir() { source_dir "$work" "$1"; }

cmake_build() { # name source-dir cmake-options...
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$work/build-$name" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name-configure.log"
  cmake --build "$work/build-$name" -j "$jobs" >"$work/$name-build.log"
  cmake --install "$work/build-$name" >"$work/$name-install.log"
  echo "windows-deps: $name done ($(($(date +%s) - start)) s)"
}

# zlib: its sources compiled straight into libz.a (Debian's tarball has no Windows makefile).
z=$(srcdir zlib)
mkdir -p "$work/build-zlib"
(cd "$work/build-zlib" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
  inflate inftrees trees uncompr zutil; do echo "$z/$c.c"; done |
  xargs -P "$jobs" -n 1 x86_64-w64-mingw32-gcc-posix -O2 -D_LARGEFILE64_SOURCE=1 -c)
x86_64-w64-mingw32-ar rcs "$work/build-zlib/libz.a" "$work"/build-zlib/*.o
install -D -m 644 "$work/build-zlib/libz.a" "$prefix/lib/libz.a"
install -m 644 "$z/zlib.h" "$z/zconf.h" -D -t "$prefix/include"
echo "windows-deps: zlib done ($(($(date +%s) - start)) s)"

cmake_build libpng "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
cmake_build libogg "$(srcdir libogg)" -DINSTALL_DOCS=OFF
cmake_build libvorbis "$(srcdir libvorbis)" -DOGG_INCLUDE_DIR="$prefix/include" -DOGG_LIBRARY="$prefix/lib/libogg.a"
cmake_build googletest "$(srcdir googletest)" -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON -DBUILD_GMOCK=OFF
cmake_build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

rm -rf "$work"
prefix_built "$prefix" "$key"
echo "windows-deps: finished in $(($(date +%s) - start)) s"
