# shellcheck shell=sh disable=SC2034
# Sourced by the scripts that open windows: without a DISPLAY, starts Xvfb on
# the highest free display from 99 down (-screen 0 1920x1080x24), exports
# DISPLAY and sets XVFB_PID for the caller's clean-up; waits for its socket.
start_xvfb() {
    XVFB_PID=""
    [ -n "${DISPLAY:-}" ] && return 0
    for n in $(seq 99 -1 60); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    # -noreset: without it Xvfb resets when its last client leaves and refuses
    # connections meanwhile; windows open and close one after another.
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    i=0
    while [ ! -e "/tmp/.X11-unix/X$n" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
}
