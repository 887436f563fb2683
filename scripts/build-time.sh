#!/usr/bin/env bash
# Times a cold build of the suite: a fresh build folder, no compiler cache, every target.
# Prints the wall time, the CPU time (user + system of every compiler and linker run) and the
# ten slowest units from the build log.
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

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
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
echo "ten slowest units (wall seconds each, from the build log):"
# .ninja_log v5: start ms, end ms, mtime, output, command hash. A step run twice keeps its last line.
awk -F'\t' '!/^#/ && $4 ~ /\.(o|obj|gch|pch)$/ { t[$4] = ($2 - $1) / 1000 }
            END { for (o in t) printf "%8.1f  %s\n", t[o], o }' "$build_dir/.ninja_log" \
  | sort -rn | head -n 10
