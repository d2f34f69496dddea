#!/usr/bin/env bash
# Takes a picture of each dialog: the About, Notes and Suggestions and Disk Copy windows. Runs
# Tavix on a virtual X server, opens each dialog from the main window's menus with the keys a
# user would press, saves the screen's part under the dialog as a PNG and closes it again.
#
#   scripts/screenshot-dialogs.sh [PROGRAM] [FOLDER]
#
# Needs Xvfb, xdotool, xwininfo and ImageMagick's import.
set -euo pipefail

program=${1:-build/bin/tavix}
folder=${2:-docs}
screen="1024x768x24"

source "$(dirname "$0")/virtual-display.sh"
require_screenshot_tools "$program"
mkdir -p "$folder"

xvfb_pid=""
program_pid=""
trap stop_screenshot_programs EXIT

start_virtual_display "$screen" || exit 1

QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
program_pid=$!

# Opens a dialog from the main window with the keys $3..., waits for its window titled $1 and
# saves it as $2. The dialog stays open: each new window comes on top of the ones before, so
# the next picture is not covered.
shoot() {
    local title=$1 output=$2
    shift 2
    local before id
    before=$(windows_named "$title")
    xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers "$@"
    id=$(wait_for_window "$title" "$before")
    save_window "$id" "$output"
}

main=$(wait_for_window "Tavix 1.0" "")
sleep 1
# "&Notes" > "&About"; "&Notes" > "Notes and suggestions", its first item; "Disk &Copy" >
# "Disk Copy", its only item.
shoot "Tavix 1.0" "$folder/screenshot-about.png" alt+n a
shoot "Notes and Suggestions" "$folder/screenshot-notes.png" alt+n Return
shoot "Disk Copy" "$folder/screenshot-diskcopy.png" alt+c Return
