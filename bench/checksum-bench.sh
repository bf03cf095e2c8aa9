#!/usr/bin/env bash
# What checking a SHA-256 while downloading costs: a file (1 GiB unless told) from a local
# nginx with vorna-get, with and without --checksum, alternating, and the ratio of the
# median wall times.
# Usage: bench/checksum-bench.sh [ROUNDS] [SIZE_MIB]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
size_mib=${2:-1024}
source "$root/bench/nginx-server.sh"
bench_random_file bench.bin "$size_mib"
url="http://127.0.0.1:$(cat "$bench_dir/port")/bench.bin"
sum=$(sha256sum < "$bench_dir/www/bench.bin" | cut -d' ' -f1)
out=$bench_dir/out.bin

wall() {
    local start end
    start=$(date +%s.%N)
    # A run that did not complete (a sum that did not match among them) measures nothing.
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s.%N)
    echo "$end - $start" | bc
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "SHA-256 while downloading, nginx, $size_mib MiB"
plain=() checked=()
for round in $(seq "$rounds"); do
    t=$(wall "$build/bin/vorna-get" -q --no-clean --overwrite -o "$out" "$url")
    plain+=("$t")
    echo "  round $round  without  ${t} s"
    t=$(wall "$build/bin/vorna-get" -q --no-clean --overwrite --checksum "sha256=$sum" -o "$out" "$url")
    checked+=("$t")
    echo "  round $round  sha256   ${t} s"
done
p=$(printf '%s\n' "${plain[@]}" | median)
c=$(printf '%s\n' "${checked[@]}" | median)
echo "median wall: without ${p} s, with sha256 ${c} s, ratio $(echo "scale=3; $c / $p" | bc)"
