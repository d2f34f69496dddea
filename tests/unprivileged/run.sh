#!/usr/bin/env bash
# Runs one test command a second time as an unprivileged user, because root passes every
# permission check and so hides each fault that depends on one. The user is a throw-away uid
# that names nobody on this machine, with a HOME of its own that goes when the run ends.
# Exits 77 (the test is skipped, and says why) where that cannot be done.
set -uo pipefail
skip() {
    echo "skipped: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "not root: the normal run already binds permissions"
command -v setpriv >/dev/null || skip "setpriv is missing (util-linux)"

uid=""
for candidate in $(seq 64000 64100); do
    if ! getent passwd "$candidate" >/dev/null && ! getent group "$candidate" >/dev/null; then
        uid=$candidate
        break
    fi
done
[ -n "$uid" ] || skip "no free uid between 64000 and 64100"

home=$(mktemp -d "${TMPDIR:-/tmp}/tavix-unprivileged.XXXXXX") || skip "cannot make a HOME"
trap 'rm -rf "$home"' EXIT
chown "$uid:$uid" "$home"
chmod 700 "$home"

as_user() {
    setpriv --reuid="$uid" --regid="$uid" --clear-groups --inh-caps=-all \
        env -i PATH="$PATH" HOME="$home" TMPDIR="$home" LANG=C.UTF-8 \
        QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$@"
}
as_user test -x "$1" || skip "uid $uid cannot run $1 (a folder on its way is closed to others)"
as_user "$@"
