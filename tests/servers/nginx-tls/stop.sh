#!/usr/bin/env bash
# Stops the nginx that start.sh started. Usage: stop.sh STATE_DIR
state=$1
for file in "$state/nginx.pid" "$state/launcher.pid"; do
    [ -f "$file" ] && kill "$(cat "$file")" 2>/dev/null
    rm -f "$file"
done
rm -f "$state"/port.*
exit 0
