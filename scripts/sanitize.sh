#!/usr/bin/env bash
# The whole suite under the sanitizers: builds everything with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (-DSUITE_SANITIZE=ON) in a build folder of its own, then runs every
# test program through CTest, the programs' own end-to-end tests included (they start the real
# programs, built the same way), with LeakSanitizer on. Any report in project code fails the run:
# a test whose process reports ends non-zero, and the reports are listed at the end.
#
# Too slow for CI (a full sanitizer build and a suite that runs several times slower); run it
# by hand after changes to memory handling, and before a release.
#
#   scripts/sanitize.sh [ctest arguments]        e.g. scripts/sanitize.sh -R graphel
#   SANITIZE_BUILD_DIR=/path                      build folder (default build-asan)
#   SANITIZE_JOBS=N                               build and test jobs (default 3)
#   SANITIZE_TEST_JOBS=N                          test jobs, when they differ (default SANITIZE_JOBS)
#   SANITIZE_TEST_LOAD=N                          start no test while the load is above N
#                                                 (default the number of cores; 0: no limit; on
#                                                 a machine that others keep busier than that,
#                                                 no test starts at all: give 0 there)
#
# Reports from inside system libraries that the project cannot mend are suppressed by
# scripts/sanitize.supp (each entry says why). The reports land in <build>/sanitize-reports/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${SANITIZE_BUILD_DIR:-"$here/build-asan"}
jobs=${SANITIZE_JOBS:-3}
test_jobs=${SANITIZE_TEST_JOBS:-$jobs}
supp="$here/scripts/sanitize.supp"

# A test program runs several times slower under the sanitizers: an hour each rather than CTest's
# usual fifteen minutes.
if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSUITE_SANITIZE=ON -DSUITE_BUILD_BENCH=OFF -DSUITE_TEST_TIMEOUT=3600
else
  cmake -B "$build_dir" -DSUITE_TEST_TIMEOUT=3600 > /dev/null
fi
# A unit that fails to build does not stop the run: every program that builds is still run, and
# the run fails at the end.
build_status=0
cmake --build "$build_dir" --parallel "$jobs" -- -k 0 || build_status=$?

reports="$build_dir/sanitize-reports"
rm -rf "$reports"
mkdir -p "$reports"
# A test may run a program as another user (the registry's test of a store it cannot write runs
# its reader as "nobody"): that program's runtime must be able to write its reports here too, or
# it fails on start.
chmod 1777 "$reports"
# The leak and undefined-behaviour suppressions share one file: each tool reads the entries of
# its own kind (leak:, and the check names of UBSan) and ignores the others'.
lsan_supp=$(mktemp) ubsan_supp=$(mktemp)
trap 'rm -f "$lsan_supp" "$ubsan_supp"' EXIT
# mktemp makes them readable by their owner only; a program run as another user (see above)
# could not read them, and its runtime, failing on that, ends it with status 1 before the leak
# check and without a word on the program's own output.
chmod a+r "$lsan_supp" "$ubsan_supp"
grep -E '^leak:' "$supp" > "$lsan_supp" || true
grep -E '^[a-z-]+:' "$supp" | grep -vE '^(leak|asan):' > "$ubsan_supp" || true
# The new-delete mismatch check is the one AddressSanitizer report a suppression file cannot
# name; sanitize.supp's asan: entries turn it off where needed (see there).
asan_extra=""
if grep -qE '^asan:new_delete_type_mismatch' "$supp"; then asan_extra=":new_delete_type_mismatch=0"; fi

# intercept_tls_get_addr=0: see fuzz/README.md (clang 14's runtime misreads some thread-local
# blocks of libraries loaded by dlopen, and the leak check then dies scanning a made-up range).
# log_path: each process writes its reports to a file of its own, named after the program and
# its process id. (The runtimes share one log path, which the last options read set: both name
# the same one.)
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0:log_path=$reports/report:log_exe_name=1$asan_extra"
# Server libraries stay mapped after they are let go, so that the leak reports at exit name the
# code of a library that would otherwise be gone (the runtime's own tests turn it off again).
export SUITE_KEEP_SERVER_LIBRARIES=1
export LSAN_OPTIONS="suppressions=$lsan_supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$ubsan_supp:log_path=$reports/report:log_exe_name=1"

status=$build_status
# --test-load: on a shared machine no test starts while the load is above the number of cores
# (SANITIZE_TEST_LOAD sets another limit; 0 starts them whatever the load).
test_load=${SANITIZE_TEST_LOAD:-$(nproc)}
load_arg=()
if [ "$test_load" != 0 ]; then load_arg=(--test-load "$test_load"); fi
(cd "$build_dir" && ctest --output-on-failure --parallel "$test_jobs" "${load_arg[@]}" "$@") || status=$?

# A file that holds only the runtime's warnings (a program that switches stacks with
# swapcontext is told that the runtime follows it only in part) is no report: it is listed, and
# does not fail the run.
shopt -s nullglob
found=() notes=()
for f in "$reports"/*; do
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$f"; then found+=("$f"); else notes+=("$f"); fi
done
# A file without a warning holds what else the runtime said (that it could not start, say): its
# first line is shown.
if [ ${#notes[@]} -gt 0 ]; then
  echo
  echo "runtime warnings, not reports (${#notes[@]} files in $reports):"
  for f in "${notes[@]}"; do
    line=$(grep -m1 -E 'WARNING' "$f" || head -n1 "$f")
    echo "== $(basename "$f"): $(cut -c1-160 <<< "$line")"
  done
fi
if [ ${#found[@]} -gt 0 ]; then
  echo
  echo "sanitizer reports (${#found[@]} files in $reports):"
  for f in "${found[@]}"; do
    echo "== $(basename "$f")"
    grep -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY:' "$f" | head -5
  done
  status=1
fi
if [ "$build_status" != 0 ]; then
  echo
  echo "the build failed (status $build_status): the programs it did not make were not run"
fi
# The run's own cost: wall time, and the processor time of everything it started.
echo
echo "sanitizer run: ${SECONDS} s wall; processor time (user, system) of the script and of what it ran:"
times
exit "$status"
