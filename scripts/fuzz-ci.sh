#!/usr/bin/env bash
# CI's fuzz step: builds the fuzz targets (and the component libraries they create objects from)
# with Debian's clang in a build folder of their own, then runs each target over its seeds for a
# few seconds, two at a time. This keeps the fuzz build compiling with clang 14 and replays the
# seeds under the sanitizers; long campaigns are fuzz/run.sh's, outside CI.
#   scripts/fuzz-ci.sh                      build and run
#   FUZZ_CI_SECONDS=10 scripts/fuzz-ci.sh   seconds of fuzzing per target after its seeds (default 5;
#                                           CI: 1, .ci/settings.sh)
#   FUZZ_BUILD_DIR=/path scripts/fuzz-ci.sh build folder (default build-fuzz)
#   FUZZ_CMAKE_ARGS="-D..." scripts/fuzz-ci.sh   more cache settings of a new build folder (CI:
#                                               -DSUITE_FUZZ_OPTIMIZE=-O0 -DSUITE_PCH=ON
#                                               -DSUITE_FUZZ_COVERAGE=targets, .ci/settings.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-"$here/build-fuzz"}
seconds=${FUZZ_CI_SECONDS:-5}

# The compiler cache sees the paths inside the checkout as relative ones, so that a clone in
# another folder (CI's) reuses what an earlier build of the same sources left there. The units
# carry debug information, whose build folder the cache would otherwise tell apart by its path;
# the objects it answers with then name the folder of the build that made them (their source
# paths are relative).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR-1}"
if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSUITE_BUILD_FUZZ=ON -DSUITE_BUILD_BENCH=OFF ${FUZZ_CMAKE_ARGS:-}
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target fuzz_targets
"$here/fuzz/run.sh" -n -b "$build_dir" -t "$seconds" -j 2
