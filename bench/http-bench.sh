#!/usr/bin/env bash
# Downloads a 1 GiB file from a local nginx with vorna-get and with curl, alternating,
# and prints each run's throughput and peak memory, then the averages and their ratio.
# Usage: bench/http-bench.sh [ROUNDS] [SIZE_MIB]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
size_mib=${2:-1024}
build=${BUILD_DIR:-$root/build}
state=$(mktemp -d /tmp/vorna-bench.XXXXXX)
trap '"$root/tests/servers/nginx/stop.sh" "$state"; rm -rf "$state"' EXIT

"$root/tests/servers/nginx/start.sh" "$state" >/dev/null
head -c $((size_mib * 1024 * 1024)) /dev/urandom > "$state/www/bench.bin"
url="http://127.0.0.1:$(cat "$state/port")/bench.bin"
out="$state/out.bin"
expected=$(sha1sum < "$state/www/bench.bin")

# run NAME COMMAND...: one download; prints "MiB/s peak-KiB".
run() {
    rm -f "$out"
    local start end peak
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$state/peak" "$@" >/dev/null 2>"$state/err" || { cat "$state/err" >&2; exit 1; }
    end=$(date +%s.%N)
    [ "$(sha1sum < "$out")" = "$expected" ] || { echo "downloaded file differs" >&2; exit 1; }
    peak=$(cat "$state/peak")
    echo "$(echo "$size_mib / ($end - $start)" | bc -l) $peak"
}

printf '%-10s %5s %12s %14s\n' tool round 'MiB/s' 'peak RSS KiB'
vorna_sum=0; curl_sum=0
for round in $(seq "$rounds"); do
    read -r speed peak < <(run "$build/bin/vorna-get" -o "$out" "$url")
    printf '%-10s %5d %12.1f %14d\n' vorna-get "$round" "$speed" "$peak"
    vorna_sum=$(echo "$vorna_sum + $speed" | bc -l)
    read -r speed peak < <(run curl -s -o "$out" "$url")
    printf '%-10s %5d %12.1f %14d\n' curl "$round" "$speed" "$peak"
    curl_sum=$(echo "$curl_sum + $speed" | bc -l)
done
printf 'average MiB/s: vorna-get %.1f, curl %.1f; vorna-get/curl = %.2f\n' \
    "$(echo "$vorna_sum / $rounds" | bc -l)" "$(echo "$curl_sum / $rounds" | bc -l)" \
    "$(echo "$vorna_sum / $curl_sum" | bc -l)"
