#!/usr/bin/env bash
# Downloads 1 GiB from a local FTP server (Debian's pyftpdlib, started here on a free
# loopback port) with vorna-get and with curl, alternating, several rounds, and prints
# each run's throughput and peak memory, then the averages and vorna-get's ratio to curl.
# Usage: bench/ftp-bench.sh [ROUNDS] [BUILD_DIR]     (defaults: 3, ./build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
build=${2:-$root/build}
vorna_get=$build/bin/vorna-get
[ -x "$vorna_get" ] || { echo "no $vorna_get: build first (scripts/build.sh)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

state=$(mktemp -d /tmp/ftp-bench.XXXXXX)
work=$(mktemp -d /tmp/ftp-bench-out.XXXXXX)
cleanup() { "$root/tests/servers/ftp/stop.sh" "$state"; rm -rf "$state" "$work"; }
trap cleanup EXIT

mkdir -p "$state/root/pub"
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$state/root/pub/big1g.bin"
"$root/tests/servers/ftp/start.sh" "$state" >/dev/null
port=$(cat "$state/port")
url="ftp://127.0.0.1:$port/pub/big1g.bin"
size=$(stat -c %s "$state/root/pub/big1g.bin")
expected=$(sha256sum < "$state/root/pub/big1g.bin" | cut -d' ' -f1)

# Runs one download (vorna or curl) under /usr/bin/time; prints "seconds peak_kib".
measure() {
    local out=$work/out.bin
    rm -f "$out"
    local start end
    start=$(date +%s.%N)
    local command
    if [ "$1" = vorna ]; then
        command=(env XDG_CONFIG_HOME="$work/config" "$vorna_get" --overwrite -o "$out" "$url")
    else
        command=(curl -s --ftp-pasv -o "$out" "$url")
    fi
    /usr/bin/time -v -o "$work/time.txt" "${command[@]}" >/dev/null 2>"$work/err.txt" || {
        echo "download failed: $*" >&2; cat "$work/err.txt" >&2; exit 1; }
    end=$(date +%s.%N)
    [ "$(stat -c %s "$out")" = "$size" ] || { echo "wrong size from: $*" >&2; exit 1; }
    [ "$(sha256sum < "$out" | cut -d' ' -f1)" = "$expected" ] || { echo "wrong bytes from: $*" >&2; exit 1; }
    local peak
    peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    echo "$(echo "$end - $start" | bc -l) $peak"
}

printf '%-10s %6s %12s %14s\n' tool round "MB/s" "peak RSS MiB"
total_v=0; total_c=0; peak_v=0; peak_c=0
for round in $(seq "$rounds"); do
    for tool in vorna curl; do
        read -r seconds peak < <(measure "$tool")
        mbps=$(echo "$size / 1000000 / $seconds" | bc -l)
        printf '%-10s %6d %12.1f %14.1f\n' "$tool" "$round" "$mbps" "$(echo "$peak / 1024" | bc -l)"
        if [ "$tool" = vorna ]; then
            total_v=$(echo "$total_v + $seconds" | bc -l); [ "$peak" -gt "$peak_v" ] && peak_v=$peak
        else
            total_c=$(echo "$total_c + $seconds" | bc -l); [ "$peak" -gt "$peak_c" ] && peak_c=$peak
        fi
    done
done
avg_v=$(echo "$size * $rounds / 1000000 / $total_v" | bc -l)
avg_c=$(echo "$size * $rounds / 1000000 / $total_c" | bc -l)
printf '\nvorna-get: %.1f MB/s, peak %.1f MiB\n' "$avg_v" "$(echo "$peak_v / 1024" | bc -l)"
printf 'curl:      %.1f MB/s, peak %.1f MiB\n' "$avg_c" "$(echo "$peak_c / 1024" | bc -l)"
printf 'ratio vorna-get / curl throughput: %.2f\n' "$(echo "$avg_v / $avg_c" | bc -l)"
