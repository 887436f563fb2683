#!/usr/bin/env bash
# The README's test command (scripts/test.sh) as two newcomers on one machine run it: first the
# superuser, then an ordinary user, both from a clone in that user's home folder, which is
# readable by its owner alone (0700, as Debian makes home folders). CI runs this (.ci/run, as
# root), so that what only a shared machine shows fails there first:
#   - a test that acts as another user (nobody) on files it cannot reach, since no one else may
#     enter the folders above the build tree;
#   - a fixed name in the shared temporary folder: the ordinary user's run comes after root's,
#     whose files and folders under such a name it can neither replace nor remove;
#   - a golden picture that shows the machine's own folders or the user's home: the two runs
#     have other homes and other users.
#
#   sudo scripts/test-two-users.sh          the committed HEAD of this checkout, both runs
#   SUITE_TEST_USER=name ...                the ordinary user (made when missing; default
#                                           velta-test)
#
# The clone is made afresh in the user's home (~/suite) and built once, by the superuser with
# the settings and the compiler cache of the run that called it; after the superuser's run the
# clone is given to the user, whose run of the same command finds its build up to date. The
# clone is removed when both runs pass and kept for a look when one fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(id -u)" -ne 0 ]; then
  echo "test-two-users: run as root (it makes a user and runs the tests as that user too)" >&2
  exit 2
fi

user=${SUITE_TEST_USER:-velta-test}
# Packages first: the ordinary user cannot install them.
SKIP_BUILD=1 "$here/scripts/setup.sh"
if ! id -u "$user" >/dev/null 2>&1; then
  useradd --create-home --shell /bin/bash "$user"
fi
home=$(getent passwd "$user" | cut -d: -f6)
group=$(id -gn "$user")
if [ -z "$home" ] || [ "$home" = / ]; then
  echo "test-two-users: user $user has no home folder of its own" >&2
  exit 2
fi
mkdir -p "$home"
chown "$user:$group" "$home"
chmod 0700 "$home"

work="$home/suite"
rm -rf "$work"
git clone --quiet --no-hardlinks "$here" "$work"

echo "test-two-users: as root, from $work"
# The superuser's own home and settings, as a root login has them.
(cd "$work" && env HOME="$(getent passwd root | cut -d: -f6)" scripts/test.sh)

chown -R "$user:$group" "$work"
echo "test-two-users: as $user, from $work, after root's run"
# The user's run sees the machine's environment (CI's settings included) with its own identity
# and home; the superuser's XDG folders are not passed on.
runuser -u "$user" -- env \
  -u XDG_CONFIG_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_RUNTIME_DIR \
  -u CCACHE_DIR -u SUDO_USER -u SUDO_UID -u SUDO_GID \
  HOME="$home" USER="$user" LOGNAME="$user" \
  bash -c 'cd "$1" && scripts/test.sh' test-two-users "$work"

rm -rf "$work"
echo "test-two-users: both runs passed"
