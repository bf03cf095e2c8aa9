#!/usr/bin/env bash
# Installs what is missing, builds, and starts VORNA.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
program="${BUILD_DIR:-$root/build}/bin/VORNA"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MSG
VORNA is built ($program), but there is no display to show its window.
Run it on a desktop session, or under a virtual display:
    xvfb-run -a $program
Without a window, downloads work from the terminal:
    ${program%/VORNA}/vorna-get -o FILE URL
MSG
    exit 1
fi
exec "$program" "$@"
