#!/usr/bin/env bash
# The installed program's checks again as a throw-away unprivileged user, where permissions
# bind. The build is installed first, by root: the user may not write into the build tree,
# where an installation leaves its manifest.
#
#   tests/installed/unprivileged.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: not root: the normal run already binds permissions"; exit 77; }
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tavix-installed-for-others.XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT
chmod 755 "$prefix"
cmake --install "$1" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
"$here/../unprivileged/run.sh" "$here/installed_program_test.sh" --installed "$prefix"
