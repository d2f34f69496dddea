#!/usr/bin/env bash
# Takes a picture of a task, as the README's "Using Tavix" shows it: three holiday photos
# selected in the Source pane, about to be copied to a backup folder in the Destination pane.
# Runs Tavix on a virtual X server under a window manager (Openbox), opened on the photos'
# folder from the backup folder, clicks the three files and saves the window with its frame.
#
#   scripts/screenshot-task.sh [PROGRAM] [OUTPUT.png]
#
# Needs Xvfb, openbox, xdotool, xwininfo and ImageMagick's import.
set -euo pipefail

program=$(realpath "${1:-build/bin/tavix}")
output=${2:-docs/screenshot-task.png}
screen="1024x768x24"

source "$(dirname "$0")/virtual-display.sh"
require_screenshot_tools "$program"
command -v openbox >/dev/null || { echo "openbox is missing." >&2; exit 1; }
mkdir -p "$(dirname "$output")"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavix-task.XXXXXX")
xvfb_pid=""
program_pid=""
wm_pid=""
cleanup() {
    stop_screenshot_programs
    if [ -n "$wm_pid" ]; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    fi
    rm -rf -- "$work"
}
trap cleanup EXIT

# Deep enough that the directory lists show the user's folders, not the temporary one.
home="$work/home/ann"
photos="$home/Pictures/Holiday 2026"
backup="$home/Documents/Backup"
mkdir -p "$photos/raw" "$backup/2025"
size=0
for name in beach-morning dunes harbour lighthouse market old-town sunset-pier; do
    size=$((size + 187000))
    head -c "$size" /dev/zero >"$photos/$name.jpg"
done
head -c 4000 /dev/zero >"$photos/notes.txt"
head -c 120000 /dev/zero >"$backup/tickets.pdf"

start_virtual_display "$screen" || exit 1
openbox >/dev/null 2>&1 &
wm_pid=$!

(cd "$backup" && XDG_RUNTIME_DIR="$work" HOME="$home" QT_QPA_PLATFORM=xcb \
    exec "$program" "$photos") >/dev/null 2>&1 &
program_pid=$!

main=$(wait_for_window "Tavix 1.0" "")
sleep 1
# Rows 1, 3 and 7 of the Source file list, in the window's client area at its design size: in
# the Source list each click adds its file to the selection.
for y in 165 191 243; do
    xdotool mousemove --window "$main" 50 "$y" click 1
    sleep 0.3
done
save_framed "$main" "$output"
