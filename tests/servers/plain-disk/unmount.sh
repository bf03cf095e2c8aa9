#!/usr/bin/env bash
# Unmounts what mount.sh mounted. Usage: unmount.sh STATE_DIR
state=$1
rm -f "$state/path"
if mountpoint -q "$state/mnt" 2>/dev/null; then
    umount "$state/mnt" || umount -l "$state/mnt"
fi
exit 0
