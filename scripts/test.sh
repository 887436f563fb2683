#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest; then, when run without CTest arguments, the
# fuzz step (scripts/fuzz-ci.sh: the fuzz targets built with clang, each run over its seeds for a
# few seconds). SKIP_FUZZ=1 leaves the fuzz step out.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build_dir=${BUILD_DIR:-"$here/build"}
cd "$build_dir"
# At least four tests at a time: the end-to-end tests spend most of their time waiting on the
# program they drive, so on a small machine one test a core leaves the cores idle (on two cores
# the editor's four end-to-end shares took 358 s one at a core and 179 s two at a core, for the
# same 170 s of CPU). More than one a core on a larger machine would only crowd the programs'
# own timers. CTEST_PARALLEL_LEVEL sets another number.
cores=$(nproc)
ctest --output-on-failure --parallel "${CTEST_PARALLEL_LEVEL:-$((cores > 4 ? cores : 4))}" "$@"
if [ $# -eq 0 ] && [ -z "${SKIP_FUZZ:-}" ]; then
  "$here/scripts/fuzz-ci.sh"
fi
