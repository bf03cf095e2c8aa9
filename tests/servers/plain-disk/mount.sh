#!/usr/bin/env bash
# Mounts a ramfs at STATE/mnt: a real file system that keeps no extended attributes, where
# a download can show how it does without them, and writes that folder's path into STATE.
# Usage: mount.sh STATE_DIR
set -euo pipefail
state=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "the plain_disk fixture runs as root (it mounts a file system)" >&2
    exit 1
fi
"$here/unmount.sh" "$state" || true
mkdir -p "$state/mnt"
mount -t ramfs -o mode=1777 vorna-plain-disk "$state/mnt"
echo "$state/mnt" > "$state/path"
echo "file system without extended attributes at $state/mnt"
