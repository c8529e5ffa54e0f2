#!/usr/bin/env bash
# Fuzzes the picture and the audio loader chains with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), and compares the CPU drawing driver with OpenGL on random drawing,
# FUZZ_SECONDS (default 300) per target, one target after the other.
#   FUZZ_SECONDS=60 bash scripts/fuzz.sh               every target, a minute each
#   FUZZ_TARGETS=fuzz_ogg bash scripts/fuzz.sh         one target
#   bash scripts/fuzz.sh build                         the main build folder draw_diff is built in
# Targets: fuzz_png, fuzz_ogg (libFuzzer) and draw_diff (random frames drawn by both drivers).
#
# The loader targets link zlib, libpng, libogg and libvorbis built from Debian's source packages of
# the versions the Linux build links, with the same instrumentation (coverage for the fuzzer, the
# sanitizers), so that the fuzzer sees and steers inside the codecs. They are built once into
# build-fuzz/deps and reused while the versions, the compiler, the flags and the recipe number stay.
#
# Build, seeds, corpora, logs and any crashing inputs live in build-fuzz/. The corpora grow from
# run to run; each draw_diff run takes the next seed. A finding stops nothing else; the script
# fails at the end if there was one.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/source_packages.sh
out=build-fuzz
main_build=${1:-build}
seconds=${FUZZ_SECONDS:-300}
targets=(${FUZZ_TARGETS:-fuzz_png fuzz_ogg draw_diff})
jobs=2

# clang and its runtime libraries (libFuzzer, the sanitizers) are needed only here.
need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "fuzz: installing ${need[*]}"
  source scripts/apt_lib.sh
  apt_get fuzz update -q
  apt_get fuzz install -y -q --no-install-recommends "${need[@]}"
fi

# The instrumented codecs.
deps=$PWD/$out/deps
work=$PWD/$out/deps-work
source_packages_of sources zlib1g-dev libpng-dev libogg-dev libvorbis-dev
# Two checks stay off in the codecs: libogg adds 0 to a null pointer whenever a stream starts
# (each open would stop on it), libvorbis shifts negative values; C leaves both undefined, and
# both do what is meant on every compiler here.
flags="-O2 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=pointer-overflow,shift-base -fno-sanitize-recover=undefined"
# Raise when the way the codecs are built changes, so that they are built afresh.
recipe=1
key=$(
  printf '%s\n' "${sources[@]}"
  clang --version | head -1
  echo "flags $flags"
  echo "recipe $recipe"
)
build_codecs() {
  echo "fuzz: building ${sources[*]} instrumented into $deps"
  local start=$SECONDS
  rm -rf "$deps" "$work"
  mkdir -p "$deps/lib" "$deps/include"
  fetch_source_packages fuzz "$work" "${sources[@]}"
  # zlib: its few sources compiled straight into libz.a.
  local z
  z=$(source_dir "$work" zlib)
  mkdir -p "$work/build-zlib"
  (cd "$work/build-zlib" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
    inflate inftrees trees uncompr zutil; do echo "$z/$c.c"; done |
    xargs -P "$jobs" -n 1 clang $flags -D_LARGEFILE64_SOURCE=1 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c) \
    >"$work/zlib-build.log" 2>&1
  ar rcs "$deps/lib/libz.a" "$work"/build-zlib/*.o
  install -m 644 "$z/zlib.h" "$z/zconf.h" -t "$deps/include"
  echo "fuzz: zlib done ($((SECONDS - start)) s)"
  local name src
  cmake_build() { # name source-dir cmake-options...
    name=$1 src=$2
    shift 2
    CC=clang cmake -S "$src" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$flags" \
      -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$deps" \
      -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name-configure.log" 2>&1
    cmake --build "$work/build-$name" -j "$jobs" >"$work/$name-build.log" 2>&1
    cmake --install "$work/build-$name" >"$work/$name-install.log" 2>&1
    echo "fuzz: $name done ($((SECONDS - start)) s)"
  }
  cmake_build libpng "$(source_dir "$work" libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$deps/include" -DZLIB_LIBRARY="$deps/lib/libz.a"
  cmake_build libogg "$(source_dir "$work" libogg)" -DINSTALL_DOCS=OFF
  cmake_build libvorbis "$(source_dir "$work" libvorbis)" -DOGG_INCLUDE_DIR="$deps/include" \
    -DOGG_LIBRARY="$deps/lib/libogg.a"
  rm -rf "$work"
  prefix_built "$deps" "$key"
}

loaders=()
for t in "${targets[@]}"; do [ "$t" = draw_diff ] || loaders+=("$t"); done
if [ ${#loaders[@]} -gt 0 ]; then
  if prefix_up_to_date "$deps" "$key"; then
    echo "fuzz: instrumented codecs up to date in $deps"
  else
    build_codecs
  fi
  CC=clang CXX=clang++ cmake -S tests/fuzz -B "$out" -DFUZZ_CODECS="$deps" >/dev/null
  cmake --build "$out" -j "$jobs" --target fuzz_png fuzz_ogg fuzz_seeds
  # Linked statically against the instrumented codecs: none of the system's may be loaded.
  for t in fuzz_png fuzz_ogg; do
    if ldd "$out/$t" | grep -E 'lib(z|png16|ogg|vorbis[a-z]*)\.so'; then
      echo "fuzz: $t loads a system codec (above) instead of the instrumented one" >&2
      exit 1
    fi
  done

  # Seeds: generated files, the intro's own assets, and every kept regression input.
  rm -rf "$out/seeds"
  "$out/fuzz_seeds" "$out/seeds/png" "$out/seeds/ogg"
  cp assets/*.png "$out/seeds/png/"
  head -c 16384 assets/eggi2.ogg >"$out/seeds/ogg/eggi2_head.ogg"
  cp tests/fixtures/fuzz/png/* "$out/seeds/png/" 2>/dev/null || true
  cp tests/fixtures/fuzz/ogg/* "$out/seeds/ogg/" 2>/dev/null || true
fi
if [[ " ${targets[*]} " == *" draw_diff "* ]]; then
  [ -f "$main_build/CMakeCache.txt" ] || cmake -S . -B "$main_build" >/dev/null
  cmake --build "$main_build" -j "$jobs" --target draw_diff
fi

mkdir -p "$out/logs" "$out/findings"
status=0
summary=()
for t in "${targets[@]}"; do
  log="$out/logs/$t.log"
  echo "fuzz: $t for ${seconds}s (log $log)"
  before=$(ls "$out/findings" | wc -l)
  started=$SECONDS
  if [ "$t" = draw_diff ]; then
    # Each run draws new programs: the seed counts the runs.
    seed=$(cat "$out/draw-seed" 2>/dev/null || echo 1)
    echo $((seed + 1)) >"$out/draw-seed"
    "$main_build/tests/draw_diff" --seed "$seed" --frames 1000000000 --seconds "$seconds" --max-findings 1000000 \
      --findings "$out/findings" >"$log" 2>&1 || status=1
    after=$(ls "$out/findings" | wc -l)
    summary+=("$(tail -1 "$log"), seed $seed, $(((after - before) / 2)) new findings")
    # The frames kept, sorted into the kinds of difference docs/RELIABILITY.md describes.
    python3 tests/fuzz/sort_findings.py "$log" >"$out/logs/draw_diff-sorted.txt"
    summary+=("draw_diff's findings by kind: $out/logs/draw_diff-sorted.txt")
    continue
  fi
  kind=${t#fuzz_}
  mkdir -p "$out/corpus/$kind"
  # Inputs up to 64 KB (PNG; all but one of the intro's pictures fit whole) and 32 KB (Ogg; a
  # few pages of music). One allocation above the limit counts as a finding: fuzz_png registers
  # its loader for at most 1 M pixels (4 MB of RGBA), and the decoder skips every chunk it does
  # not need unread, so 64 MB is far beyond anything a PNG input may ask for (an input that
  # reserves more, as tests/fixtures/fuzz/png/chunk_length_256mb.png once did, is a finding);
  # decoded Ogg sound grows with the packets an input holds, so 512 MB there.
  case $kind in
    png) max_len=65536 malloc_limit=64 ;;
    *) max_len=32768 malloc_limit=512 ;;
  esac
  # Leaks are checked (but for the library leak named in scripts/lsan.supp). libFuzzer scans the
  # whole heap after every input that leaves a block behind, and libvorbisfile's own leak (see
  # lsan.supp) does so for a large share of the Ogg corpus: a scan each took 0.3 s, and the target ran
  # 65 inputs a second. So fuzz_ogg runs without the scan, and afterwards every input of its corpus
  # (each new path it found) runs once more with it.
  leaks=1
  [ "$kind" = ogg ] && leaks=0
  fuzz() {
    LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$out/$t" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb="$malloc_limit" \
      -artifact_prefix="$out/findings/$t-" "$@"
  }
  # Without the scan, libvorbisfile's leaks stay in the process, about 300 bytes an input (1.59 GB
  # after 3.8 M inputs), and libFuzzer's RSS limit would end a long run on it as if an input had
  # asked for too much. So fuzz_ogg runs in slices of at most 30 minutes, each a fresh process on
  # the same corpus; the log holds them one after the other.
  slice=$seconds
  [ "$leaks" = 0 ] && [ "$slice" -gt 1800 ] && slice=1800
  left=$seconds
  : >"$log"
  while [ "$left" -gt 0 ]; do
    this=$((left < slice ? left : slice))
    fuzz "$out/corpus/$kind" "$out/seeds/$kind" -max_total_time="$this" -detect_leaks="$leaks" \
      -print_final_stats=1 >>"$log" 2>&1 || { status=1; break; }
    left=$((left - this))
  done
  if [ "$leaks" = 0 ]; then
    if fuzz -runs=0 -detect_leaks=1 "$out/corpus/$kind" >"$out/logs/$t-leaks.log" 2>&1; then
      summary+=("$t: its corpus again with leak checks: nothing found")
    else
      status=1
      summary+=("$t: its corpus again with leak checks: a finding (report in $out/logs/$t-leaks.log)")
    fi
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{n += $2} END {print NR ? n : "?"}')
  edges=$(grep -o 'cov: [0-9]*' "$log" | awk '$2 > m {m = $2} END {print NR ? m : "?"}')
  after=$(ls "$out/findings" | wc -l)
  summary+=("$t: ${runs} executions in $((SECONDS - started))s, ${edges} edges, corpus $(ls "$out/corpus/$kind" | wc -l) files, $((after - before)) new findings")
done
printf 'fuzz: %s\n' "${summary[@]}"
if [ "$status" -ne 0 ]; then
  echo "fuzz: a target stopped on a finding; the input is in $out/findings/, the report in $out/logs/" >&2
fi
exit "$status"
