#!/usr/bin/env bash
# The window's cost: VORNA's main window (offscreen) idle for IDLE seconds, then showing a
# download that nginx paces at 3 MB/s, against curl fetching the same at the same pace.
# Prints CPU time as a share of a core and wake-ups a second for each.
# Usage: bench/window-bench.sh [IDLE_SECONDS] [SIZE_MIB]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
idle=${1:-20}
size_mib=${2:-30}
build=${BUILD_DIR:-$root/build}
bench_dir=$(mktemp -d /tmp/vorna-bench.XXXXXX)
trap '"$root/tests/servers/nginx/stop.sh" "$bench_dir"; rm -rf "$bench_dir"' EXIT

"$root/tests/servers/nginx/start.sh" "$bench_dir" >/dev/null
head -c $((size_mib * 1024 * 1024)) /dev/urandom > "$bench_dir/www/paced.bin"
url="http://127.0.0.1:$(cat "$bench_dir/port")/slow/paced.bin"

echo "The window, idle ${idle} s, then $size_mib MiB at 3 MB/s"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/vorna-window-bench" "$url" "$bench_dir/out.bin" "$idle"
cmp -s "$bench_dir/out.bin" "$bench_dir/www/paced.bin" || { echo "the window's file differs" >&2; exit 1; }
/usr/bin/time -f '%e %U %S %w' -o "$bench_dir/time" curl -s -o "$bench_dir/out.bin" "$url"
read -r wall user sys waits < "$bench_dir/time"
awk -v w="$wall" -v u="$user" -v s="$sys" -v n="$waits" 'BEGIN {
    printf "%-15s %7.1f s  CPU %6.3f s = %6.2f %% of a core  %8.1f wake-ups/s\n", "curl", w, u + s, 100 * (u + s) / w, n / w }'
