#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build_dir=${BUILD_DIR:-"$here/build"}
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" "$@"
