#!/usr/bin/env bash
# Stops the tinyproxy that start.sh started. Usage: stop.sh STATE_DIR
state=$1
if [ -f "$state/tinyproxy.pid" ]; then
    kill "$(cat "$state/tinyproxy.pid")" 2>/dev/null
    rm -f "$state/tinyproxy.pid"
fi
rm -f "$state/port"
exit 0
