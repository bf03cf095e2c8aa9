#!/usr/bin/env bash
# Downloads a file (1 GiB unless told) over HTTPS from a local nginx with vorna-get and
# with curl, alternating, and prints each run's wall time, CPU seconds (user + system)
# and peak memory, then each tool's medians and vorna-get's ratios to curl. Both trust
# the test certificate authority made here: curl with --cacert, vorna-get through the
# "CA File" setting of a settings folder of its own.
# Usage: bench/https-bench.sh [ROUNDS] [SIZE_MIB]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
size_mib=${2:-1024}
bench_server=nginx-tls
source "$root/bench/nginx-server.sh"
bench_random_file bench.bin "$size_mib"
url="https://127.0.0.1:$(cat "$bench_dir/port.good")/bench.bin"
ca=$(cat "$bench_dir/ca")
out=$bench_dir/out.bin
expected=$(sha1sum < "$bench_dir/www/bench.bin")

# The settings store vorna-get reads: one INI file per hive under XDG_CONFIG_HOME.
mkdir -p "$XDG_CONFIG_HOME/vornafetch/registry"
printf '[Software]\nVornafetch\\Settings\\v_CA%%2520File=%s\n' "$ca" \
    > "$XDG_CONFIG_HOME/vornafetch/registry/HKEY_LOCAL_MACHINE.ini"

echo "HTTPS, nginx, $size_mib MiB"
source "$root/bench/compare.sh"
for round in $(seq "$rounds"); do
    bench_run vorna-get "$round" "$out" "$expected" "$build/bin/vorna-get" --overwrite -o "$out" "$url"
    bench_run curl "$round" "$out" "$expected" curl -s --cacert "$ca" -o "$out" "$url"
done
bench_summary
