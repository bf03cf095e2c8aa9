#!/usr/bin/env bash
# Times the start of vorna-get in a fresh settings folder: a small file from a local nginx,
# with the Clean URL step (the first run loads the tragget control and registers it) and
# with --no-clean, alternating with curl; prints the medians, then counts the disk syncs
# of one such start (strace, when it is installed): the settings file is written whole,
# synced, and put in place at each write.
# Usage: bench/start-bench.sh [ROUNDS]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-7}
source "$root/bench/nginx-server.sh"
echo "hello" > "$bench_dir/www/hello.txt"
url="http://127.0.0.1:$(cat "$bench_dir/port")/hello.txt"
out=$bench_dir/out.txt

# Each run gets a settings folder of its own, empty, as after installing.
fresh() {
    rm -rf "$bench_dir/config"
    XDG_CONFIG_HOME=$bench_dir/config "$@"
}
timed() {
    local into=$1
    shift
    fresh /usr/bin/time -f '%e' -a -o "$bench_dir/$into" "$@" >/dev/null 2>&1
}
median() { sort -n "$1" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

for round in $(seq "$rounds"); do
    timed start "$build/bin/vorna-get" --overwrite -o "$out" "$url"
    timed start.noclean "$build/bin/vorna-get" --no-clean --overwrite -o "$out" "$url"
    timed start.curl curl -s -o "$out" "$url"
done
echo "Start in a fresh settings folder (a small file over HTTP), median of $rounds"
echo "vorna-get: $(median "$bench_dir/start") s, with --no-clean: $(median "$bench_dir/start.noclean") s," \
    "curl: $(median "$bench_dir/start.curl") s"
if command -v strace >/dev/null; then
    fresh strace -f -c -e trace=fdatasync,fsync -o "$bench_dir/syncs" \
        "$build/bin/vorna-get" --overwrite -o "$out" "$url" >/dev/null 2>&1
    awk '$NF ~ /^(fdatasync|fsync)$/ { syncs += $4 } END { printf "one start: %d disk syncs\n", syncs }' \
        "$bench_dir/syncs"
else
    echo "one start: syncs not counted (no strace)"
fi
