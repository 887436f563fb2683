#!/usr/bin/env bash
# Builds the fuzz targets in a build folder of their own and runs each of them (or the named
# ones) for a given time, starting from seeds made of the checked-in fixtures.
#
#   fuzz/run.sh [-t seconds] [-j parallel] [-b build-dir] [target[:seconds] ...]
#
#   -t  seconds per target (default 600)
#   -j  targets run at once (default 1; keep it at 3 or below on a shared machine)
#   -b  build folder (default build-fuzz below the source tree)
#   -n  no build: run what is already built
#   -s  seeds only: write each target's seeds into <build>/seeds/<target> and stop
#
# FUZZ_FLAGS adds libFuzzer options (e.g. "-fork=1 -ignore_crashes=1" to keep going past a
# known defect and collect every finding).
#
# Each target keeps its corpus in <build>/corpus/<target> (runs add to it), writes its findings
# to <build>/artifacts/<target>/ and its log to <build>/logs/<target>.log. The exit status is
# non-zero when any target found something.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(dirname "$here")"
seconds=600
parallel=1
build="$src/build-fuzz"
do_build=1
seeds_only=0
while getopts "t:j:b:ns" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    j) parallel="$OPTARG" ;;
    b) build="$(realpath -m "$OPTARG")" ;;
    n) do_build=0 ;;
    s) seeds_only=1 ;;
    *) sed -n '2,19p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

if [[ $do_build == 1 ]]; then
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSUITE_BUILD_FUZZ=ON -DSUITE_BUILD_BENCH=OFF
  fi
  # The targets and every component library (registered into the build's registry store): the
  # targets create the other libraries' objects by class identifier.
  nice cmake --build "$build" -j3 --target fuzz_targets
fi

# The fixtures each target starts from. A target whose first input byte picks the reader gets
# every fixture once per reader ("N:" before the list: the number of readers).
seeds_of() {
  case "$1" in
    fuzz_calrest_readers) echo "16: data/holidays/*.xml" ;;
    fuzz_chronoruler_forms) echo "" ;;
    fuzz_com_variant | fuzz_common_text | fuzz_text) echo "data/holidays/holiday_libraries.xml components/penline/tests/data/*.txt" ;;
    fuzz_component_forms) echo "8: data/holidays/holiday_libraries.xml" ;;
    fuzz_gdi_emf) echo "platform/gdi/tests/data/*.emf" ;;
    fuzz_ole_objects) echo "8: platform/gdi/tests/data/*.emf platform/gdi/tests/data/shapes.png platform/gdi/tests/data/pens.png platform/storage/tests/data/*.cfb" ;;
    fuzz_registry_values) echo "4: data/holidays/holiday_libraries.xml" ;;
    fuzz_storage_reader) echo "platform/storage/tests/data/*.cfb" ;;
    # The storage fixtures and the sample project (a compound file); the target adds storages
    # that cache presentations in each format.
    fuzz_storage_presentation) echo "platform/storage/tests/data/*.cfb data/samples/sample.veltax" ;;
    # The first byte is the readwrite target's set of changes: the seeds try the first eight.
    fuzz_storage_readwrite) echo "8: platform/storage/tests/data/*.cfb" ;;
    fuzz_xml_load) echo "data/holidays/*.xml" ;;
    fuzz_rostelx) echo "2: data/samples/sample.itm" ;;
    fuzz_tablonx) echo "3: data/samples/sample.lytx" ;;
    *) echo "" ;;
  esac
}

# Checked-in seeds of the target's own (fuzz/seeds/<target>/) are used as they stand.
make_seeds() {
  local target="$1" dir="$2" spec readers=0 f i
  # libFuzzer refuses to start (after the seeds are written) without its artifacts folder.
  mkdir -p "$dir" "$build/artifacts/$target"
  spec="$(seeds_of "$target")"
  if [[ "$spec" =~ ^([0-9]+):(.*)$ ]]; then
    readers="${BASH_REMATCH[1]}"
    spec="${BASH_REMATCH[2]}"
  fi
  [[ -n "${spec// /}" ]] || spec=""
  for f in ${spec:+$(cd "$src" && eval "ls -d $spec" 2>/dev/null)}; do
    if [[ $readers == 0 ]]; then
      cp "$src/$f" "$dir/$(basename "$f")"
    else
      for ((i = 0; i < readers; i++)); do
        { printf "\\x$(printf %02x "$i")"; cat "$src/$f"; } > "$dir/$i-$(basename "$f")"
      done
    fi
  done
  if [[ -d "$here/seeds/$target" ]]; then cp "$here/seeds/$target"/* "$dir/" 2>/dev/null || true; fi
  # Sound forms made by the suite's own writers, for the targets that offer them.
  FUZZ_WRITE_SEEDS="$dir" QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    VELTA_REGISTRY_MACHINE="${VELTA_REGISTRY_MACHINE:-$build/registry/machine.db}" "$build/fuzz/$target" -runs=0 \
    -artifact_prefix="$build/artifacts/$target/seeds-" > /dev/null 2>&1 < /dev/null ||
    echo "$target: writing its seeds failed" >&2
}

# intercept_tls_get_addr=0: clang 14's runtime, when it meets a library's thread-local block
# (glibc allocates those with malloc when a library loaded by dlopen, as every component library
# is, first touches its thread_local variables), takes any block that starts 16 bytes past a page
# boundary for an old glibc layout and reads the two words before it as the block's address and
# size. Under AddressSanitizer those words are the allocator's chunk header, so the leak check's
# tracer then scans a made-up range and dies ("Tracer caught signal 11", "LeakSanitizer has
# encountered a fatal error"). Whether a block lands there depends on every allocation before
# it, so the failure came and went with the corpus a run started from. Without the interception
# the blocks are still scanned: glibc's own table of them is heap memory reachable from the
# thread's control block, which the leak check follows like any other pointer.
asan_defaults="detect_leaks=1:intercept_tls_get_addr=0"

run_one() {
  local target="${1%%:*}" seconds="$seconds"
  [[ "$1" == *:* ]] && seconds="${1##*:}"
  local exe="$build/fuzz/$target" corpus="$build/corpus/$target" seeds="$build/seeds/$target"
  local artifacts="$build/artifacts/$target/" log="$build/logs/$target.log"
  # With -jobs in FUZZ_FLAGS, libFuzzer writes each job's log as fuzz-<n>.log into the working
  # folder: one folder a target, so that two targets run at once keep their job logs apart.
  local workdir="$build/logs/$target.jobs"
  rm -rf "$workdir"
  mkdir -p "$corpus" "$artifacts" "$workdir"
  rm -rf "$seeds"
  make_seeds "$target" "$seeds"
  echo "$target: ${seconds}s, log $log"
  # Leaks count as findings (except fontconfig's, see lsan.supp); undefined behaviour stops the
  # run like a crash does. ASAN_OPTIONS given from outside are added after ours (the later wins).
  if cd "$workdir" && ASAN_OPTIONS="$asan_defaults${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
     LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan.supp:print_suppressions=0}" \
     UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}" \
     QT_QPA_PLATFORM=offscreen \
     VELTA_REGISTRY_MACHINE="${VELTA_REGISTRY_MACHINE:-$build/registry/machine.db}" \
     "$exe" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts" ${FUZZ_FLAGS:-} "$corpus" "$seeds" > "$log" 2>&1; then
    echo "$target: clean ($(cat "$log" "$workdir"/fuzz-*.log 2>/dev/null | grep -o 'cov: [0-9]*' | sort -t' ' -k2n | tail -1))"
  else
    echo "$target: FOUND something, see $log (and $workdir with -jobs) and $artifacts"
    return 1
  fi
}
export -f run_one make_seeds seeds_of
export build seconds src here asan_defaults

if [[ $# -eq 0 ]]; then
  # The programs only: the folder also holds the targets' generated sources.
  mapfile -t targets < <(cd "$build/fuzz" && find . -maxdepth 1 -name 'fuzz_*' -type f -executable -printf '%f\n' | sort)
else
  targets=("$@")
fi
if [[ $seeds_only == 1 ]]; then
  for target in "${targets[@]}"; do
    target="${target%%:*}"
    rm -rf "$build/seeds/$target"
    make_seeds "$target" "$build/seeds/$target"
  done
  exit 0
fi
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {}
