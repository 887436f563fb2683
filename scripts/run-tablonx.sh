#!/usr/bin/env bash
# Sets up, builds and starts the form editor on the bundled sample form, under a
# virtual display when there is no display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
build_dir=${BUILD_DIR:-"$here/build"}
sample="$here/data/samples/sample.lytx"
args=()
[ -f "$sample" ] && args+=("$sample")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$build_dir/bin/tablonx" "${args[@]}" "$@"
fi
exec "$build_dir/bin/tablonx" "${args[@]}" "$@"
