#!/usr/bin/env bash
# Takes pictures of the windows as two kinds of desktop show them, under a virtual X server
# with a window manager on a 1280 x 800 screen: a dark GTK theme (the main window and each
# dialog, with their frames), and a scale factor of 2 (the whole screen, once with the main
# window alone and once with each dialog over it). Each dialog is opened with the keys a user
# presses and closed again with Escape.
#
#   scripts/screenshot-desktop.sh [PROGRAM] [FOLDER]
#
# Needs Xvfb, openbox, xdotool, xwininfo, ImageMagick's import and Qt's GTK platform theme.
set -euo pipefail

program=$(realpath "${1:-build/bin/tavix}")
folder=$(realpath -m "${2:-docs}")
screen="1280x800x24"

source "$(dirname "$0")/virtual-display.sh"
require_screenshot_tools "$program"
mkdir -p "$folder"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavix-desktop.XXXXXX")
xvfb_pid=""
wm_pid=""
program_pid=""
cleanup() {
    stop_screenshot_programs
    rm -rf -- "$work"
}
trap cleanup EXIT

# A home folder as a user has one: folders to open and files of several sizes.
home="$work/home"
mkdir -p "$home/Documents/Letters" "$home/Music" "$home/Pictures/2026 Holiday" "$work/runtime"
for name in budget.ods notes.txt report.odt recipe.pdf; do head -c $((RANDOM * 7)) /dev/urandom >"$home/$name"; done
for n in 1 2 3 4 5 6; do head -c $((RANDOM * 31)) /dev/urandom >"$home/Pictures/2026 Holiday/IMG_000$n.jpg"; done

save_screen() {
    sleep 1
    import -window root "$1"
    echo "Saved the screen to $1"
}

# Opens the dialog titled $2 from the main window with the keys $4..., saves it with the
# saver $1 as $3, and closes it with Escape.
shoot_dialog() {
    local saver=$1 title=$2 output=$3
    shift 3
    local before id
    before=$(windows_named "$title")
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers "$@"
    id=$(wait_for_window "$title" "$before")
    if [ "$saver" = screen ]; then save_screen "$output"; else save_framed "$id" "$output"; fi
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
    xdotool key --clearmodifiers Escape
    sleep 0.5
}

# Runs the program in the home folder on a fresh display with the environment $3..., and takes
# its pictures named $2-*.png with the saver $1 (framed windows or the whole screen).
shoot_desktop() {
    local saver=$1 prefix=$2
    shift 2
    start_virtual_display "$screen" || exit 1
    start_window_manager || exit 1
    (cd "$home" && exec env XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb "$@" \
        "$program" >/dev/null 2>&1) &
    program_pid=$!
    main=$(wait_for_window "Tavix 1.0" "")
    if [ "$saver" = screen ]; then save_screen "$folder/$prefix-main.png"; else
        save_framed "$main" "$folder/$prefix-main.png"; fi
    # "&Notes" > "&About"; "&Notes" > "Notes and suggestions", its first item; "Disk &Copy" >
    # "Disk Copy", its only item.
    shoot_dialog "$saver" "Tavix 1.0" "$folder/$prefix-about.png" alt+n a
    shoot_dialog "$saver" "Notes and Suggestions" "$folder/$prefix-notes.png" alt+n Return
    shoot_dialog "$saver" "Disk Copy" "$folder/$prefix-diskcopy.png" alt+c Return
    stop_screenshot_programs
    program_pid="" wm_pid="" xvfb_pid=""
}

shoot_desktop framed screenshot-dark QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
shoot_desktop screen screenshot-2x QT_SCALE_FACTOR=2
