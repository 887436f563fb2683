#!/usr/bin/env bash
# Times CI's run (.ci/run) stage by stage on this checkout: set-up, build, CTest, fuzz build and
# fuzz runs, each with its wall time, its CPU time (user + system of every process it waited
# for) and, for the builds, what the compiler cache answered. On a shared machine the wall time
# says more about the other work than about CI; the CPU time divided by the cores of CI's
# machine estimates its wall time there.
#
#   scripts/ci-time.sh                  the stages as .ci/run runs them, in build/ and build-fuzz/
#   taskset -c 0,1 scripts/ci-time.sh   on two cores (the build and CTest take as many jobs)
#   CCACHE_DIR=/tmp/empty scripts/ci-time.sh   with a cache of its own (empty: a cold run)
#   STAGES="setup build" scripts/ci-time.sh     only those stages (in the order above)
#
# Each stage's output goes to ci-time/<stage>.log under the checkout; the table is printed at
# the end and kept in ci-time/table.txt. A stage that fails ends the run with its log's tail.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
logs="$here/ci-time"
mkdir -p "$logs"
table="$logs/table.txt"

# As .ci/run sets them.
source "$here/.ci/settings.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR-1}"
build_dir=${BUILD_DIR:-"$here/build"}
fuzz_dir=${FUZZ_BUILD_DIR:-"$here/build-fuzz"}
cores=$(nproc)

printf '%-12s %10s %10s %10s  %s\n' stage 'wall s' 'CPU s' 'CPU/2 min' 'compiler cache' | tee "$table"

# run_stage <name> <command...>: times the command; the compiler cache's answers for it are
# counted in a log of the stage's own (the cache's totals would mix in other builds).
stages=" ${STAGES:-setup build ctest fuzz-build fuzz-runs} "
run_stage() {
  local name=$1
  shift
  [[ "$stages" == *" $name "* ]] || return 0
  local stats="$logs/$name.ccache" timing wall user sys cache=''
  rm -f "$stats"
  TIMEFORMAT='%R %U %S'
  if ! timing=$({ time CCACHE_STATSLOG="$stats" "$@" >"$logs/$name.log" 2>&1; } 2>&1); then
    tail -n 40 "$logs/$name.log" >&2
    echo "ci-time: stage $name failed (log: $logs/$name.log)" >&2
    exit 1
  fi
  read -r wall user sys <<<"$(tail -n 1 <<<"$timing")"
  if [ -s "$stats" ]; then
    cache=$(CCACHE_STATSLOG="$stats" ccache --show-log-stats -v 2>/dev/null | awk '
      /^ *Direct:/ && !d { d = $2 } /^ *Preprocessed:/ && !p { p = $2 } /^ *Misses:/ && !m { m = $2 }
      END { n = d + p + m; if (n > 0) printf "%d hits (%d direct, %d preprocessed), %d misses: %.1f %%", d + p, d, p, m, 100 * (d + p) / n }' || true)
  fi
  awk -v n="$name" -v w="$wall" -v u="$user" -v s="$sys" -v c="$cache" \
    'BEGIN { printf "%-12s %10.1f %10.1f %10.1f  %s\n", n, w, u + s, (u + s) / 120, c }' | tee -a "$table"
}

run_stage setup env SKIP_BUILD=1 "$here/scripts/setup.sh"
run_stage build env BUILD_DIR="$build_dir" "$here/scripts/setup.sh"
run_stage ctest env BUILD_DIR="$build_dir" SKIP_FUZZ=1 "$here/scripts/test.sh"
# The fuzz build as scripts/fuzz-ci.sh makes it; its run below then finds everything built.
fuzz_build() {
  if [ ! -f "$fuzz_dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSUITE_BUILD_FUZZ=ON -DSUITE_BUILD_BENCH=OFF ${FUZZ_CMAKE_ARGS:-}
  fi
  cmake --build "$fuzz_dir" --parallel "$cores" --target fuzz_targets
}
run_stage fuzz-build fuzz_build
run_stage fuzz-runs env FUZZ_BUILD_DIR="$fuzz_dir" "$here/scripts/fuzz-ci.sh"
awk 'NR > 1 { w += $2; c += $3 } END { printf "%-12s %10.1f %10.1f %10.1f\n", "all", w, c, c / 120 }' "$table" | tee -a "$table"
# CI runs as root, and so runs CTest and the fuzz runs a second time as an ordinary user on the
# same build (scripts/test-two-users.sh): its estimate counts those two stages twice.
awk 'NR > 1 && $1 != "all" { w += $2; c += $3 } $1 == "ctest" || $1 == "fuzz-runs" { w += $2; c += $3 }
  END { printf "%-12s %10.1f %10.1f %10.1f\n", "CI as root", w, c, c / 120 }' "$table" | tee -a "$table"
