#!/usr/bin/env bash
# The installed program as a user meets it: the build installed into a temporary prefix, then
# its command line, where its panes open (the program prints them with TAVIX_PRINT_PANES), a
# start without a display, and the manual page and desktop entry it installs.
#
#   tests/installed/installed_program_test.sh BUILD_DIR
#   tests/installed/installed_program_test.sh --installed PREFIX   (installed there already)
set -uo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/tavix-installed.XXXXXX") || exit 1
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
if [ "$1" = "--installed" ]; then
    prefix=$2
else
    prefix="$work/prefix"
    if ! cmake --install "$1" --prefix "$prefix" >"$work/install.log" 2>&1; then
        cat "$work/install.log"
        echo "FAIL: cmake --install"
        exit 1
    fi
fi
tavix="$prefix/bin/tavix"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run ENV... -- ARGS...: the installed program, from $here, with only the environment given;
# its status, standard output and standard error land in $status, $out, $err.
here="$work/here"
mkdir "$here"
run() {
    local environment=()
    while [ "$1" != "--" ]; do
        environment+=("$1")
        shift
    done
    shift
    (cd "$here" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u TAVIX_PRINT_PANES \
        "${environment[@]}" "$tavix" "$@") >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}
expect_status() {
    [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1 (stderr: $err)"
}

# --help and --version answer without a display, and open no window.
run -- --version
expect_status 0 "--version"
[ "$out" = "tavix 1.0" ] || fail "--version printed '$out'"
for option in --help -h; do
    run -- "$option"
    expect_status 0 "$option"
    [ "$(head -n 1 <<<"$out")" = "Usage: tavix [FOLDER]" ] || fail "$option printed '$out'"
    [ -z "$err" ] || fail "$option wrote to stderr: $err"
done

# A wrong command line: a message on stderr, status 2, no window (a window would print its
# panes here).
while IFS='|' read -r name arguments; do
    read -ra words <<<"$arguments"
    run QT_QPA_PLATFORM=offscreen TAVIX_PRINT_PANES=1 -- "${words[@]}"
    expect_status 2 "$name"
    [ -z "$out" ] || fail "$name opened the window: $out"
    grep -q "^tavix: " <<<"$err" || fail "$name: no message on stderr"
done <<'EOF'
an unknown long option|--bogus
an unknown short option|-x
two folders|. .
EOF

# A folder that cannot be opened, in every way: the same.
mkdir -p "$work/tree/photos/2026 trip" "$work/tree/a/b" "$work/tree/a\\b" "$work/tree/-reverse"
: >"$work/tree/photos/beach.jpg"
mkfifo "$work/tree/pipe"
ln -s "$work/tree/photos/2026 trip" "$work/tree/trip"
mkdir -m 300 "$work/tree/sealed"
unopenable=("$work/tree/nowhere" "$work/tree/photos/beach.jpg" "$work/tree/pipe" "")
# Root reads every folder; the unprivileged run binds the permission.
[ "$(id -u)" -ne 0 ] && unopenable+=("$work/tree/sealed")
for folder in "${unopenable[@]}"; do
    run QT_QPA_PLATFORM=offscreen TAVIX_PRINT_PANES=1 -- "$folder"
    expect_status 2 "the folder '$folder'"
    [ -z "$out" ] || fail "the folder '$folder' opened the window: $out"
    grep -q "^tavix: cannot open folder " <<<"$err" || fail "'$folder': stderr says '$err'"
done

# tavix FOLDER: the Source pane opens FOLDER, the Destination the current directory. The
# program prints each pane's Windows path and the host folder it maps to.
destination=$(cd "$here" && pwd -P)
tree=$(cd "$work/tree" && pwd -P)
while IFS='|' read -r name ends folder source; do
    arguments=()
    [ -z "$ends" ] || arguments+=("$ends")
    [ -z "$folder" ] || arguments+=("$folder")
    run QT_QPA_PLATFORM=offscreen TAVIX_PRINT_PANES=1 -- "${arguments[@]}"
    expect_status 0 "$name"
    expected=$(printf 'Source\t%s\nDestination\t%s' "$source" "$destination")
    actual=$(cut -f 1,3 <<<"$out")
    [ "$actual" = "$expected" ] || fail "$name: the panes are
$actual
and not
$expected"
    grep -Eq $'^Source\t[a-z]:\\\\' <<<"$out" || fail "$name: no Windows path: $out"
done <<EOF
no folder|||$destination
a relative folder with a space||../tree/photos/2026 trip|$tree/photos/2026 trip
a link to a folder, as the folder it leads to||$work/tree/trip|$tree/photos/2026 trip
a backslash inside a name, never a separator||$work/tree/a\\b|$tree/a\\b
a name that begins with a dash, after --|--|$work/tree/-reverse|$tree/-reverse
EOF

# No display at all, and a display nobody answers: one line saying so, status 1.
display=4711
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
for environment in "" "DISPLAY=:$display"; do
    run $environment -- "$work/tree"
    expect_status 1 "without a display ($environment)"
    [ "$(wc -l <<<"$err")" -eq 1 ] && grep -q "^tavix: .*display" <<<"$err" ||
        fail "without a display ($environment), stderr says: $err"
done

# The manual page renders without a warning and `man tavix` finds it.
page="$prefix/share/man/man1/tavix.1"
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "the manual page: $warnings"
MANPATH="$prefix/share/man" man -w tavix 2>/dev/null | grep -qx "$page" || fail "man finds no page"
MANPATH="$prefix/share/man" MANWIDTH=80 man tavix 2>/dev/null | grep -q "^DRIVES" ||
    fail "man tavix shows no drives"

# The desktop entry hands a file manager's folder to the program, and its icon is installed.
entry="$prefix/share/applications/tavix.desktop"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx "Exec=tavix %f" "$entry" || fail "the desktop entry passes no folder"
for icon in scalable/apps/tavix.svg 48x48/apps/tavix.png 256x256/apps/tavix.png; do
    [ -s "$prefix/share/icons/hicolor/$icon" ] || fail "no icon $icon"
done

[ "$failures" -eq 0 ] || exit 1
echo "the installed program: every check passed"
