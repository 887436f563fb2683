#!/usr/bin/env bash
# Times a cold build of the suite: a fresh build folder, no compiler cache, every target.
# Prints the wall time, the CPU time (user + system of every compiler and linker run), the CPU
# time of the steps by kind and the ten units that took the most CPU time. Each compile and link
# step runs under scripts/unit-cpu.sh, which writes down its own CPU time: on a shared machine a
# step's wall time says more about the other builds than about the step.
#
#   scripts/build-time.sh [jobs] [extra cmake arguments...]
#       jobs defaults to 2 (the smallest CI machine)
#   KEEP=1 scripts/build-time.sh 4      keeps the build folder and says where it is
#   SOURCE_DIR=/path scripts/build-time.sh 4   times another checkout
#   BUILD_TYPE=Debug scripts/build-time.sh 4   (default RelWithDebInfo, as CI builds)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source_dir=${SOURCE_DIR:-"$here"}
jobs=${1:-2}
shift || true
case "$jobs" in
  '' | *[!0-9]* | 0) echo "build-time: jobs must be a positive number, not '$jobs'" >&2; exit 2 ;;
esac

build_dir=$(mktemp -d "${TMPDIR:-/tmp}/suite-build-time.XXXXXX")
cleanup() {
  if [ -n "${KEEP:-}" ]; then
    echo "build-time: build folder kept in $build_dir"
  else
    rm -rf "$build_dir"
  fi
}
trap cleanup EXIT

# The compiler cache would answer from earlier builds; a cold build compiles every unit.
export CCACHE_DISABLE=1

# Every compile and link step runs under the launcher; set after project(), beside the suite's
# own launcher (the cache, disabled here).
export UNIT_CPU_LOG="$build_dir/unit-cpu.txt"
printf 'set_property(GLOBAL PROPERTY RULE_LAUNCH_COMPILE "%s")\nset_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "%s")\n' \
  "$here/scripts/unit-cpu.sh" "$here/scripts/unit-cpu.sh" >"$build_dir/unit-cpu.cmake"

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_PROJECT_INCLUDE="$build_dir/unit-cpu.cmake" \
  "$@" >"$build_dir/configure.log" 2>&1 || { cat "$build_dir/configure.log" >&2; exit 1; }

# bash's `time` counts the CPU time of every finished descendant (ninja waits for each step).
TIMEFORMAT='%R %U %S'
timing=$({ time cmake --build "$build_dir" --parallel "$jobs" >"$build_dir/build.log" 2>&1; } 2>&1) \
  || { tail -n 50 "$build_dir/build.log" >&2; echo "build-time: the build failed" >&2; exit 1; }
read -r wall user sys <<<"$timing"

steps=$(grep -vc '^#' "$build_dir/.ninja_log" || true)
fmt() { awk -v s="$1" 'BEGIN { printf "%d min %04.1f s (%.1f s)", int(s / 60), s - 60 * int(s / 60), s }'; }

echo "cold build of $source_dir on $jobs jobs (${BUILD_TYPE:-RelWithDebInfo}, no compiler cache, $steps steps)"
echo "  wall time: $(fmt "$wall")"
echo "  CPU time:  $(fmt "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')")  (user $user s, system $sys s)"
echo "CPU seconds of the steps by kind (seconds, steps, kind):"
# A step run twice keeps its last line.
awk '{ t[$2] = $1 }
     END {
       for (o in t) {
         if (o ~ /header_check\//) k = "header checks"
         else if (o !~ /\.(o|obj)$/) k = "links"
         else if (o ~ /_tests\.dir\//) k = "test units"
         else if (o ~ /^bench\//) k = "benchmark units"
         else if (o ~ /^fuzz\//) k = "fuzz units"
         else k = "library and program units"
         n[k]++; s[k] += t[o]
       }
       for (k in n) printf "%8.1f  %4d  %s\n", s[k], n[k], k
     }' "$UNIT_CPU_LOG" | sort -rn
echo "ten units that took the most CPU time (CPU seconds, wall seconds from the build log):"
# .ninja_log v5: start ms, end ms, mtime, output, command hash.
awk -F'\t' 'FNR == NR { if (!/^#/) w[$4] = ($2 - $1) / 1000; next }
             { split($0, f, " "); t[f[2]] = f[1] }
             END { for (o in t) if (o ~ /\.(o|obj)$/) printf "%8.1f %8.1f  %s\n", t[o], w[o], o }' \
  "$build_dir/.ninja_log" "$UNIT_CPU_LOG" | sort -rn | head -n 10
