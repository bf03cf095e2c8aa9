#!/usr/bin/env bash
# Several connections per file, against a local nginx, each case's tools alternating in one
# run. Prints each run's wall time, CPU seconds and peak memory, then per case:
#   capped:  every connection capped at 1 MiB/s, 24 MiB, vorna-get -x 8 against aria2c
#            -x8 -s8 (-k1M, so that it too splits a file this small eight ways): the rate
#            vorna-get reached as a share of 8 MiB/s, and its wall time over aria2c's;
#   one slow: the same with the connection for the second eighth slowed to 100 KiB/s:
#            vorna-get's wall time over its all-fast one;
#   uncapped: SIZE_MIB (1 GiB unless told), -x 8 over one connection;
#   -x 16:   peak memory at a quarter of SIZE_MIB and at SIZE_MIB (flat in size).
# Usage: bench/pieces-bench.sh [ROUNDS] [SIZE_MIB]     (build first: scripts/build.sh;
#        aria2c comes with scripts/install-deps.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
size_mib=${2:-1024}
command -v aria2c >/dev/null || { echo "aria2c is missing: run scripts/install-deps.sh" >&2; exit 1; }
source "$root/bench/nginx-server.sh"
bench_random_file capped.bin 24
bench_random_file big.bin "$size_mib"
bench_random_file quarter.bin $((size_mib / 4))
base="http://127.0.0.1:$(cat "$bench_dir/port")"
out=$bench_dir/out.bin
vorna=("$build/bin/vorna-get" --overwrite -o "$out")
aria=(aria2c -q -x8 -s8 -k1M --allow-overwrite=true --auto-file-renaming=false
    --file-allocation=none -d "$bench_dir" -o out.bin)
sum() { sha1sum < "$bench_dir/www/$1"; }

source "$root/bench/compare.sh"
for round in $(seq "$rounds"); do
    bench_run capped-x8 "$round" "$out" "$(sum capped.bin)" "${vorna[@]}" -x 8 "$base/capped/capped.bin"
    bench_run aria2c "$round" "$out" "$(sum capped.bin)" "${aria[@]}" "$base/capped/capped.bin"
    bench_run oneslow-x8 "$round" "$out" "$(sum capped.bin)" "${vorna[@]}" -x 8 "$base/oneslow/capped.bin"
    bench_run uncapped-x8 "$round" "$out" "$(sum big.bin)" "${vorna[@]}" -x 8 "$base/big.bin"
    bench_run uncapped-x1 "$round" "$out" "$(sum big.bin)" "${vorna[@]}" -x 1 "$base/big.bin"
    bench_run quarter-x16 "$round" "$out" "$(sum quarter.bin)" "${vorna[@]}" -x 16 "$base/quarter.bin"
    bench_run whole-x16 "$round" "$out" "$(sum big.bin)" "${vorna[@]}" -x 16 "$base/big.bin"
done
awk -v capped_mib=24 '
    function median(list,   n, a, i, j, t) {
        n = split(list, a, " ")
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j] < a[j-1]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { wall[$1] = wall[$1] " " $2; mem[$1] = mem[$1] " " $4 }
    END {
        for (t in wall) { w[t] = median(wall[t]); m[t] = median(mem[t]) }
        printf "capped, -x 8:          %.1f MiB/s = %.0f %% of 8 MiB/s; wall / aria2c %.2f\n",
            capped_mib / w["capped-x8"], 100 * capped_mib / w["capped-x8"] / 8, w["capped-x8"] / w["aria2c"]
        printf "one slow of eight:     wall / all fast %.2f\n", w["oneslow-x8"] / w["capped-x8"]
        printf "uncapped, -x 8 / -x 1: wall %.2f\n", w["uncapped-x8"] / w["uncapped-x1"]
        printf "-x 16 peak memory:     %.1f MiB at a quarter of the size, %.1f MiB whole\n",
            m["quarter-x16"], m["whole-x16"]
    }' "$bench_dir/figures"
