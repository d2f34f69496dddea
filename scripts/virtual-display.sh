# Sourced by the screenshot scripts: starts a virtual X server on the first free display, exports
# DISPLAY, and leaves its process id in xvfb_pid for the caller's cleanup; saves a window as a PNG.
#
#   start_virtual_display SCREEN      (for instance 1024x768x24)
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
