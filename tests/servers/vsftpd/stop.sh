#!/usr/bin/env bash
# Stops the vsftpd that start.sh started, with every session process it forked.
# Usage: stop.sh STATE_DIR
state=$1
if [ -f "$state/vsftpd.pid" ]; then
    pid=$(cat "$state/vsftpd.pid")
    # start.sh ran it in a session of its own: its process group holds the sessions too.
    kill -TERM -- "-$pid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL -- "-$pid" 2>/dev/null
    rm -f "$state/vsftpd.pid"
fi
rm -f "$state/port"
exit 0
