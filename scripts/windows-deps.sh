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
root=$PWD
build=$(realpath -m "${1:-build-windows}")
prefix=$build/deps
work=$build/deps-work
toolchain=$root/cmake/mingw-w64.cmake
jobs=$(nproc)

# The Linux build's packages; each names its source package and version.
dev_packages=(libsdl2-dev zlib1g-dev libpng-dev libogg-dev libvorbis-dev googletest)
sources=()
for p in "${dev_packages[@]}"; do
  sources+=("$(dpkg-query -W -f='${source:Package}=${source:Version}' "$p")")
done
# Raise when the way the libraries are built changes, so that the prefix is built afresh.
recipe=1
key=$(
  printf '%s\n' "${sources[@]}"
  x86_64-w64-mingw32-g++-posix --version | head -1
  echo "recipe $recipe"
)
if [ -f "$prefix/.key" ] && [ "$(cat "$prefix/.key")" = "$key" ]; then
  echo "windows-deps: up to date in $prefix"
  exit 0
fi
echo "windows-deps: building ${sources[*]} into $prefix"
start=$(date +%s)
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/src"

# The machine's Debian sources as deb-src entries, in a configuration of our own.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/sources.list.d/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$work/apt/sources.list.d/one-line.list"
fi
: >"$work/apt/empty.list"
# With lists and cache of its own, apt takes none of the machine's package locks here: another apt
# at work elsewhere does not hold it up. The timeout covers anything that would still lock.
apt_opts=(-q -o Dir::Etc::SourceList="$work/apt/empty.list" -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
  -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o APT::Sandbox::User=root
  -o DPkg::Lock::Timeout=1800)
mkdir -p "$work/apt/cache/archives/partial"
apt-get "${apt_opts[@]}" update >"$work/apt-update.log"
# Each source at the installed version; where the archive (or its mirror here) no longer carries that
# version (a security update superseded it since the -dev package was installed), the newest version
# that downloads, with a note.
for s in "${sources[@]}"; do
  name=${s%%=*} version=${s#*=}
  mapfile -t versions < <(apt-cache "${apt_opts[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -u -r -V)
  got=
  for v in "$version" "${versions[@]}"; do
    if (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "$name=$v" >>"$work/apt-source.log" 2>&1); then
      got=$v
      break
    fi
  done
  [ -n "$got" ] || { echo "windows-deps: no version of $name could be downloaded (see $work/apt-source.log)" >&2; exit 1; }
  [ "$got" = "$version" ] || echo "windows-deps: $name $version is not in the archive; built $got instead"
done
for dsc in "$work"/src/*.dsc; do
  (cd "$work/src" && dpkg-source -x "$dsc" >>"$work/dpkg-source.log" 2>&1)
done
srcdir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | head -1; }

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
printf '%s\n' "$key" >"$prefix/.key"
echo "windows-deps: finished in $(($(date +%s) - start)) s"
