#!/usr/bin/env bash
# Takes a picture of the main window: runs Tavix on a virtual X server, waits for its window,
# saves the screen's part under the window as a PNG and stops the program again.
#
#   scripts/screenshot.sh [PROGRAM] [OUTPUT.png]
#
# The program shows the folder the script is started in.
set -euo pipefail

program=${1:-build/bin/tavix}
output=${2:-docs/screenshot-main.png}
caption="Tavix 1.0"
screen="1024x768x24"

[ -x "$program" ] || { echo "No program at $program; build it first (make build)." >&2; exit 1; }
mkdir -p "$(dirname "$output")"

source "$(dirname "$0")/virtual-display.sh"

xvfb_pid=""
program_pid=""
# The program's own runtime folder, as a desktop session would give it.
runtime_dir=$(mktemp -d)
cleanup() {
    local status=$?
    for pid in $program_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime_dir"
    exit "$status"
}
trap cleanup EXIT

start_virtual_display "$screen" || exit 1

XDG_RUNTIME_DIR="$runtime_dir" QT_QPA_PLATFORM=xcb "$program" &
program_pid=$!

# Wait for the window to be mapped, then give it a moment to paint.
window=""
for _ in $(seq 100); do
    window=$(xwininfo -root -tree 2>/dev/null | awk -v c="\"$caption\"" 'index($0, c) {print $1; exit}')
    if [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "IsViewable"; then break; fi
    window=""
    sleep 0.1
done
[ -n "$window" ] || { echo "The window \"$caption\" did not appear." >&2; exit 1; }
save_window "$window" "$output"
