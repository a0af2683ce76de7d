#!/bin/sh
# Runs a command on a virtual X display of its own: Xvfb picks a free display number, the command
# runs with DISPLAY set to it, and the server ends with the command, whose status is returned.
set -u
state=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$state/display" 2>"$state/xvfb.log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$state"' EXIT
tries=0
while [ ! -s "$state/display" ] && [ "$tries" -lt 200 ]; do
    tries=$((tries + 1))
    sleep 0.05
done
if [ ! -s "$state/display" ]; then
    echo "run_with_xvfb: Xvfb did not start:" >&2
    cat "$state/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$(head -n 1 "$state/display")" "$@"
