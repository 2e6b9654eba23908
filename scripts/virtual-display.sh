#!/bin/sh
# Runs COMMAND on a virtual X display of its own and ends the display with it:
#
#   scripts/virtual-display.sh [-s "SERVER ARGS"] COMMAND [ARG...]
#
# Xvfb picks a free display number itself (-displayfd) and reports it once it is ready, so any
# number of these may start at once without two taking the same display (xvfb-run -a guesses a
# number first and can clash with another guess made in the same instant). The exit status is
# COMMAND's. Default server arguments: a 1080x1920 screen of 24-bit colour.
set -eu
server="-screen 0 1080x1920x24"
if [ "${1:-}" = "-s" ]; then
    server=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-s \"SERVER ARGS\"] COMMAND [ARG...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "$0: Xvfb is not installed (Debian: xvfb)" >&2; exit 127; }
work=$(mktemp -d "${TMPDIR:-/tmp}/timberyard-display-XXXXXX")
# shellcheck disable=SC2086  # the server arguments are words
Xvfb -displayfd 3 -nolisten tcp $server 3>"$work/display" 2>"$work/server.log" &
server_pid=$!
cleanup() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
i=0
while [ ! -s "$work/display" ]; do
    if ! kill -0 "$server_pid" 2>/dev/null || [ $i -ge 300 ]; then
        echo "$0: the virtual display did not start:" >&2
        cat "$work/server.log" >&2
        exit 1
    fi
    sleep 0.05
    i=$((i + 1))
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY XAUTHORITY 2>/dev/null || true
status=0
"$@" || status=$?
exit $status
