#!/usr/bin/env bash
# Installs, only when missing, every Debian package the build, the tests and the test tools need,
# then configures and builds the suite. Safe to run again; asks nothing.
#   scripts/setup.sh            set up and build (build/)
#   SKIP_BUILD=1 scripts/setup.sh   set up only
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-webengine-dev qt6-webchannel-dev libgl-dev libegl-dev
  libxkbcommon-dev
  nlohmann-json3-dev libxml2-dev libsqlite3-dev zlib1g-dev libzstd-dev libicu-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-noto-cjk xvfb xauth libx11-6 libxtst6 python3 python3-olefile poppler-utils libxml2-utils
  fontconfig qt6-translations-l10n
  libcups2-dev cups-daemon cups-client cups-filters cups-filters-core-drivers
  unicode-data
  e2fsprogs util-linux
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ -n "${SKIP_BUILD:-}" ] && exit 0

# The compiler cache sees the paths inside the checkout as relative ones, so that a clone in
# another folder (CI's) reuses what an earlier build of the same sources left there. The units
# carry debug information, whose build folder the cache would otherwise tell apart by its path;
# the objects it answers with then name the folder of the build that made them (their source
# paths are relative).
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR-1}"
build_dir=${BUILD_DIR:-"$here/build"}
build_type=${BUILD_TYPE:-RelWithDebInfo}
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" ${CMAKE_ARGS:-}
fi
cmake --build "$build_dir" --parallel "$(nproc)"
