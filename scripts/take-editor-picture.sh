#!/usr/bin/env bash
# Retakes docs/editor.png, the README's picture of the schedule editor with the sample project
# open: the built program, offscreen, at 1400 x 900, on a copy of the sample in a home folder of
# its own (its documents folder, so the folder page shows where the project lies), with the
# build's registry store and the shipped defaults as a first start has them.
# Run it after a build whenever the sample or the editor's look changes, and look at the picture.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-"$here/build"}
out=${1:-"$here/docs/editor.png"}
# A fixed home in a quiet folder, so that the path the message bar names and the folders the
# folder page lists beside it read the same on every machine.
home=${PICTURE_HOME:-/var/tmp/velta-x}
# Only a home this script made is cleared, never a folder of the user's that happens to be there.
if [ -e "$home" ] && [ ! -f "$home/.editor-picture-home" ]; then
  echo "$home is not a home this script made; set PICTURE_HOME to another folder" >&2
  exit 1
fi
rm -rf "$home"
mkdir -p "$home/Documents"
touch "$home/.editor-picture-home"
cp "$here/data/samples/sample.veltax" "$home/Documents/工程表.veltax"
chmod u+w "$home/Documents/工程表.veltax"
cat >"$home/script.txt" <<'EOF'
size 1400,900
waitfor "工程表.veltax - Velta-X" 30000
wait 800
shot editor
quit
EOF
QT_QPA_PLATFORM=offscreen HOME="$home" XDG_STATE_HOME="$home" XDG_CONFIG_HOME="$home" \
  VELTA_REGISTRY_USER="$home/user.db" SUITE_INPUT_SCRIPT="$home/script.txt" SUITE_SCREENSHOT_DIR="$home" \
  SUITE_UI_LOG="$home/ui.log" "$build_dir/bin/velta-x" "$home/Documents/工程表.veltax"
cp "$home/editor.png" "$out"
echo "wrote $out"
