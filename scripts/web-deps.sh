#!/usr/bin/env bash
# Builds the intro's libraries for the browser (static WebAssembly, Debian's emscripten) from Debian's
# source packages of the very versions the Linux build links: SDL2 (no threads: the page runs on one
# thread), zlib, libpng, libogg, libvorbis. Debian's emscripten keeps its library cache frozen, so none
# of its ports can be built; everything comes from source here. The sources come through apt-get with a
# private configuration kept in the build folder (the machine's own apt sources stay as they are); apt
# checks every downloaded file against the signed index. The result goes to <build>/deps, with
# pkg-config files (sdl2, zlib, libpng, ogg, vorbis, vorbisfile, vorbisenc), and is reused while the
# versions, the compiler and the recipe number below stay the same. Installs emscripten when missing.
#
# SDL2's configure runs about 160 checks, each a full compile and link: seeded from
# cmake/emscripten-sdl2-seed.cmake it takes well under a minute instead of ten. Without that file the
# checks run and a fresh seed is written to <build>/emscripten-sdl2-seed.cmake. libogg's and
# libvorbis's configure checks are seeded the same way, from cmake/emscripten-autoconf.cache.
# Usage: scripts/web-deps.sh [build-web]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/source_packages.sh
root=$PWD
build=$(realpath -m "${1:-build-web}")
prefix=$build/deps
work=$build/deps-work
seed=$root/cmake/emscripten-sdl2-seed.cmake
autoconf_seed=$root/cmake/emscripten-autoconf.cache
jobs=$(nproc)

if ! command -v emcc >/dev/null; then
  echo "web-deps: installing emscripten"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends emscripten
fi
# emscripten's JavaScript tools load acorn from Debian's node modules, which a node that is not
# Debian's does not search. Its cache is the package's read-only, prebuilt one: a cache folder of our
# own would be empty and every link would fail.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
unset EM_CACHE

# The Linux build's packages; each names its source package and version.
dev_packages=(libsdl2-dev zlib1g-dev libpng-dev libogg-dev libvorbis-dev)
source_packages_of sources "${dev_packages[@]}"
# Raise when the way the libraries are built changes, so that the prefix is built afresh.
recipe=3
key=$(
  printf '%s\n' "${sources[@]}"
  emcc --version | head -1
  echo "recipe $recipe"
)
if prefix_up_to_date "$prefix" "$key"; then
  echo "web-deps: up to date in $prefix"
  exit 0
fi
echo "web-deps: building ${sources[*]} into $prefix"
start=$(date +%s)
rm -rf "$prefix" "$work"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"

fetch_source_packages web-deps "$work" "${sources[@]}"
srcdir() { source_dir "$work" "$1"; }
elapsed() { echo "$(($(date +%s) - start)) s"; }

cmake_build() { # name source-dir cmake-options...
  local name=$1 src=$2
  shift 2
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name-configure.log" 2>&1
  echo "web-deps: $name configured ($(elapsed))"
  cmake --build "$work/build-$name" -j "$jobs" >"$work/$name-build.log" 2>&1
  cmake --install "$work/build-$name" >"$work/$name-install.log" 2>&1
  echo "web-deps: $name done ($(elapsed))"
}

autotools_build() { # name source-dir configure-options...
  local name=$1 src=$2
  shift 2
  mkdir -p "$work/build-$name"
  # libogg's config.sub predates wasm32-unknown-emscripten but takes the bare cpu name. Each check is
  # a compile and link with emcc; one cache file serves both packages' common checks.
  (cd "$work/build-$name" && EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig" emconfigure "$src/configure" \
    --host=wasm32 --prefix="$prefix" --disable-shared --enable-static --cache-file="$work/autoconf.cache" \
    "$@") >"$work/$name-configure.log" 2>&1
  echo "web-deps: $name configured ($(elapsed))"
  emmake make -C "$work/build-$name" -j "$jobs" >"$work/$name-build.log" 2>&1
  make -C "$work/build-$name" install >"$work/$name-install.log" 2>&1
  echo "web-deps: $name done ($(elapsed))"
}

# SDL2 takes longest and runs its checks one at a time: it builds beside the others.
sdl2() {
  local seed_args=()
  [ -f "$seed" ] && seed_args=(-C "$seed")
  # The page uses SDL's emscripten video (the canvas, keys, the mouse, no GL), its Web Audio and its
  # timers only. What is left out would be linked in all the same, through SDL's tables of drivers
  # and the window's GL functions: the renderers, WebGL (and emscripten's JavaScript for it), the
  # offscreen and dummy drivers, the game controllers' database, haptics, sensors and the rest.
  cmake_build sdl2 "$(srcdir libsdl2)" "${seed_args[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF -DSDL_RENDER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_OFFSCREEN=OFF \
    -DSDL_DUMMYVIDEO=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
    -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
  if [ ${#seed_args[@]} -eq 0 ]; then
    # The check results, less those about threads, which stay checked afresh.
    {
      echo "# SDL2's configure-check results under Debian's emscripten, written by scripts/web-deps.sh"
      echo "# (loaded with cmake -C). Thread checks are left out. Refresh when SDL2 or emscripten changes:"
      echo "# move this file away, run scripts/web-deps.sh, and copy <build>/emscripten-sdl2-seed.cmake here."
      sed -n 's/^\(HAVE_[A-Za-z0-9_]*\|STDC_HEADERS\|LIBC_[A-Za-z0-9_]*\|COMPILER_SUPPORTS_[A-Za-z0-9_]*\):INTERNAL=\(.*\)$/set(\1 "\2" CACHE INTERNAL "")/p' \
        "$work/build-sdl2/CMakeCache.txt" | grep -v -i -E 'thread|pthread|_SEM|SEMAPHORE' | sort
    } >"$build/emscripten-sdl2-seed.cmake"
    echo "web-deps: wrote $build/emscripten-sdl2-seed.cmake; copy it to cmake/ to seed later builds"
  fi
}
sdl2 &
sdl2_pid=$!
trap 'kill "$sdl2_pid" 2>/dev/null || true' EXIT

# zlib: its few sources compiled straight into libz.a, with a pkg-config file of our own (libpng's
# names zlib as a requirement).
z=$(srcdir zlib)
mkdir -p "$work/build-zlib"
(cd "$work/build-zlib" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
  inflate inftrees trees uncompr zutil; do echo "$z/$c.c"; done |
  xargs -P "$jobs" -n 1 emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c) >"$work/zlib-build.log" 2>&1
emar rcs "$work/build-zlib/libz.a" "$work"/build-zlib/*.o
install -m 644 "$work/build-zlib/libz.a" "$prefix/lib/libz.a"
install -m 644 "$z/zlib.h" "$z/zconf.h" -t "$prefix/include"
zversion=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$z/zlib.h")
cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: $zversion
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
echo "web-deps: zlib done ($(elapsed))"

cmake_build libpng "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
# libogg's own CMake finds no 16-bit type under emscripten; its configure script does.
if [ -f "$autoconf_seed" ]; then cp "$autoconf_seed" "$work/autoconf.cache"; fi
autotools_build libogg "$(srcdir libogg)"
autotools_build libvorbis "$(srcdir libvorbis)" --with-ogg="$prefix" --disable-docs --disable-examples \
  --disable-oggtest
if [ ! -f "$autoconf_seed" ]; then
  # The check results without the environment, pkg-config's answers (paths of this build folder)
  # and the build machine's own name and limits.
  {
    echo "# libogg's and libvorbis's configure-check results under Debian's emscripten, written by"
    echo "# scripts/web-deps.sh (loaded as configure's --cache-file). Left out: the environment, pkg-config's"
    echo "# answers and the build machine's own name and limits, which are found afresh. Refresh when libogg,"
    echo "# libvorbis or emscripten changes: move this file away, run scripts/web-deps.sh, and copy"
    echo "# <build>/emscripten-autoconf.cache here."
    grep -v -E '^#|^$|^(ac_cv_env_|pkg_cv_|ac_cv_build=|lt_cv_sys_max_cmd_len=)' "$work/autoconf.cache"
  } >"$build/emscripten-autoconf.cache"
  echo "web-deps: wrote $build/emscripten-autoconf.cache; copy it to cmake/ to seed later builds"
fi

wait "$sdl2_pid" || { echo "web-deps: SDL2 failed (see $work/sdl2-*.log)" >&2; exit 1; }
trap - EXIT

# The prefix holds static libraries only: each pkg-config file names what its library needs in its
# plain fields, so that a plain pkg-config query (CMake's pkg_check_modules) links everything.
for pc in "$prefix"/lib/pkgconfig/*.pc; do
  awk '/^Libs\.private:/ { libs = libs " " substr($0, index($0, ":") + 1); next }
       /^Requires\.private:/ { reqs = reqs " " substr($0, index($0, ":") + 1); next }
       { line[++n] = $0 }
       END {
         for (i = 1; i <= n; i++) {
           if (line[i] ~ /^Libs:/) line[i] = line[i] libs
           if (line[i] ~ /^Requires:/) { line[i] = line[i] reqs; reqs = "" }
           print line[i]
         }
         if (reqs != "") print "Requires:" reqs
       }' "$pc" >"$pc.new"
  mv "$pc.new" "$pc"
done

rm -rf "$work"
prefix_built "$prefix" "$key"
echo "web-deps: finished in $(elapsed)"
