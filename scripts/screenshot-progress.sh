#!/usr/bin/env bash
# Takes a picture of the progress window over the main window during a long copy. Runs the
# window benchmark's program (the desktop program with its probes) on a virtual X server, lets
# its repaint probe copy a large file of real data as a user would, waits for the progress
# window and saves the screen's part under the main window as a PNG.
#
#   scripts/screenshot-progress.sh [WINDOW-PROGRAM] [FOLDER]
#
# Needs Xvfb, xdotool, xwininfo and ImageMagick's import, and about 16 GB free in the temporary
# folder for the file and its copy.
set -euo pipefail

program=${1:-build/bin/tavix-window-bench}
folder=${2:-docs}
screen="1024x768x24"

source "$(dirname "$0")/virtual-display.sh"
require_screenshot_tools "$program"
mkdir -p "$folder"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavix-progress.XXXXXX")
xvfb_pid=""
program_pid=""
cleanup() {
    stop_screenshot_programs
    rm -rf -- "$work"
}
trap cleanup EXIT

# Real bytes, no holes, so that the copy takes long enough to be seen.
mkdir "$work/from" "$work/to"
head -c 64M /dev/urandom >"$work/block"
for _ in $(seq 128); do cat "$work/block"; done >"$work/from/holiday-video.bin"
rm "$work/block"

start_virtual_display "$screen" || exit 1

QT_QPA_PLATFORM=xcb TAVIX_BENCH_GAP=copy TAVIX_BENCH_FROM="$work/from/holiday-video.bin" \
    TAVIX_BENCH_TO="$work/to" "$program" >/dev/null 2>&1 &
program_pid=$!

main=$(wait_for_window "Tavix 1.0" "")
wait_for_window "Tavix" "" >/dev/null
save_window "$main" "$folder/screenshot-progress.png"
