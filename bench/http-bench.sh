#!/usr/bin/env bash
# Downloads a file (1 GiB unless told) from a local nginx with vorna-get and with curl,
# alternating, and prints each run's wall time, CPU seconds (user + system) and peak
# memory, then each tool's medians and vorna-get's ratios to curl.
# Usage: bench/http-bench.sh [ROUNDS] [SIZE_MIB]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
size_mib=${2:-1024}
source "$root/bench/nginx-server.sh"
bench_random_file bench.bin "$size_mib"
url="http://127.0.0.1:$(cat "$bench_dir/port")/bench.bin"
out=$bench_dir/out.bin
expected=$(sha1sum < "$bench_dir/www/bench.bin")

echo "HTTP, nginx, $size_mib MiB"
source "$root/bench/compare.sh"
for round in $(seq "$rounds"); do
    bench_run vorna-get "$round" "$out" "$expected" "$build/bin/vorna-get" --overwrite -o "$out" "$url"
    bench_run curl "$round" "$out" "$expected" curl -s -o "$out" "$url"
done
bench_summary
