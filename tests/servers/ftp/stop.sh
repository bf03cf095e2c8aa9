#!/usr/bin/env bash
# Stops the FTP server that start.sh started. Usage: stop.sh STATE_DIR
state=$1
if [ -f "$state/server.pid" ]; then
    kill "$(cat "$state/server.pid")" 2>/dev/null
    rm -f "$state/server.pid"
fi
rm -f "$state/port"
exit 0
