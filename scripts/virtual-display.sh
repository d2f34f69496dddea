# Sourced by the screenshot scripts: starts a virtual X server on the first free display, exports
# DISPLAY, and leaves its process id in xvfb_pid for the caller's cleanup; finds windows by their
# title; saves a window as a PNG.
#
#   require_screenshot_tools PROGRAM  (fails with the reason when something is missing)
#   start_virtual_display SCREEN      (for instance 1024x768x24)
#   start_window_manager              (frames the windows as a desktop does; wm_pid)

require_screenshot_tools() {
    [ -x "$1" ] || { echo "No program at $1; build it first (make build)." >&2; exit 1; }
    local tool
    for tool in Xvfb xdotool xwininfo import; do
        command -v "$tool" >/dev/null || { echo "$tool is missing." >&2; exit 1; }
    done
}

# Stops the program in program_pid and the server in xvfb_pid, where set. A killed program's
# wait answers its signal, which errexit would take for a failure of the clean-up itself.
stop_screenshot_programs() {
    local pid
    for pid in "${program_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

# The visible windows whose title is exactly $1, one id a line.
windows_named() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}

# Waits for a visible window titled $1 that is not one of the ids in $2, and prints its id.
wait_for_window() {
    local id
    for _ in $(seq 100); do
        for id in $(windows_named "$1"); do
            if ! grep -qw "$id" <<<"$2"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    echo "The window \"$1\" did not appear." >&2
    return 1
}
start_virtual_display() {
    local display=99
    while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
        display=$((display + 1))
    done
    Xvfb ":$display" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$display"
    for _ in $(seq 50); do
        xwininfo -root >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "The virtual X server did not start." >&2
    return 1
}

# Starts openbox on the display, so that windows get a frame and a title bar and are placed as
# on a desktop, and waits until it manages the screen.
start_window_manager() {
    command -v openbox >/dev/null || { echo "openbox is missing." >&2; return 1; }
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    echo "The window manager did not start." >&2
    return 1
}

# Saves window $1 as $2, after a moment to paint.
save_window() {
    sleep 1
    local info x y width height
    info=$(xwininfo -id "$1")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    width=$(awk '/Width:/ {print $2}' <<<"$info")
    height=$(awk '/Height:/ {print $2}' <<<"$info")
    import -window root -crop "${width}x${height}+${x}+${y}" +repage "$2"
    echo "Saved ${width}x${height} window to $2"
}

# Saves window $1 as $2 with the frame the window manager put round it: title, icon and border.
save_framed() {
    save_window "$(xwininfo -tree -id "$1" | awk '/Parent window id:/ {print $4}')" "$2"
}
