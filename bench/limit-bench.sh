#!/usr/bin/env bash
# The speed limit's error over every 5-second window, received from a local nginx by one
# and by three downloads sharing the program's limit, each over one and over four
# connections, at rates from 50 KiB/s to 100 MiB/s. Prints the mean and the worst error
# of each run.
# Usage: bench/limit-bench.sh [SECONDS]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-12}
source "$root/bench/nginx-server.sh"
# A file no run reaches the end of (100 MiB/s for SECONDS and more), without its bytes on
# disk. No larger: each download reserves the whole size on the disk before its first byte.
truncate -s $((seconds * 128 + 256))M "$bench_dir/www/big.bin"
url="http://127.0.0.1:$(cat "$bench_dir/port")/big.bin"

echo "Speed limit error over 5-second windows, nginx, ${seconds} s a run"
for rate in 51200 1048576 10485760 104857600; do
    for downloads in 1 3; do
        for connections in 1 4; do
            "$build/bin/vorna-limit-bench" "$url" "$rate" "$downloads" "$seconds" "$connections" "$bench_dir"
            rm -f "$bench_dir"/limit-*.bin
        done
    done
done
