#!/usr/bin/env bash
# Mounts a small tmpfs (1 MiB) at STATE/mnt, where a write past its size fails with
# ENOSPC, and writes that folder's path and size into STATE. Usage: mount.sh STATE_DIR
set -euo pipefail
state=$1
here=$(cd "$(dirname "$0")" && pwd)
size=$((1024 * 1024))
if [ "$(id -u)" -ne 0 ]; then
    echo "the small_disk fixture runs as root (it mounts a file system)" >&2
    exit 1
fi
"$here/unmount.sh" "$state" || true
mkdir -p "$state/mnt"
mount -t tmpfs -o "size=$size,mode=1777,nosuid,nodev" vorna-small-disk "$state/mnt"
echo "$state/mnt" > "$state/path"
echo "$size" > "$state/size"
echo "small disk of $size bytes at $state/mnt"
