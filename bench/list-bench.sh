#!/usr/bin/env bash
# What the list of downloads costs. First the program on a stored list of ENTRIES downloads
# (1,000 unless told): the time the Downloads window takes to open, the program's peak
# memory and its idle wake-ups (under Xvfb when it is installed, else offscreen). Then three
# downloads of SIZE_MIB (1 GiB unless told) at once from a local nginx, through the list
# (vorna-get -j 3), against three curl runs at once, alternating, with each tool's medians
# and the ratios to curl.
# Usage: bench/list-bench.sh [ROUNDS] [SIZE_MIB] [ENTRIES]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
size_mib=${2:-1024}
entries=${3:-1000}
source "$root/bench/nginx-server.sh"
xvfb_pid=
bench_on_exit() { [ -z "$xvfb_pid" ] || kill "$xvfb_pid"; }
export XDG_STATE_HOME=$bench_dir/state

echo "The program with a list of $entries downloads"
mkdir -p "$bench_dir/list"
if command -v Xvfb >/dev/null; then
    Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
    xvfb_pid=$!
    sleep 1
    DISPLAY=:97 QT_QPA_PLATFORM=xcb "$build/bin/vorna-list-bench" "$bench_dir/list" "$entries" 10
else
    QT_QPA_PLATFORM=offscreen "$build/bin/vorna-list-bench" "$bench_dir/list" "$entries" 10
fi 2>/dev/null

bench_random_file one.bin "$size_mib"
ln "$bench_dir/www/one.bin" "$bench_dir/www/two.bin"
ln "$bench_dir/www/one.bin" "$bench_dir/www/three.bin"
base="http://127.0.0.1:$(cat "$bench_dir/port")"
urls=("$base/one.bin" "$base/two.bin" "$base/three.bin")
expected=$(sha1sum < "$bench_dir/www/one.bin")
out_dir=$bench_dir/out
mkdir -p "$out_dir"

# Each run starts in an empty folder; the first file is checked by bench_run, the others here.
vorna_three() { rm -f "$out_dir"/*; cd "$out_dir" && "$build/bin/vorna-get" -q -j 3 "${urls[@]}"; }
curl_three() {
    rm -f "$out_dir"/*
    for url in "${urls[@]}"; do curl -s -o "$out_dir/$(basename "$url")" "$url" & done
    wait
}
check_others() {
    for name in two three; do
        cmp -s "$out_dir/$name.bin" "$bench_dir/www/one.bin" || { echo "$1: $name.bin differs" >&2; exit 1; }
    done
}
export out_dir build

echo
echo "Three downloads of $size_mib MiB at once, nginx"
source "$root/bench/compare.sh"
for round in $(seq "$rounds"); do
    bench_run vorna-get "$round" "$out_dir/one.bin" "$expected" bash -c "$(declare -p urls); $(declare -f vorna_three); vorna_three"
    check_others vorna-get
    bench_run curl "$round" "$out_dir/one.bin" "$expected" bash -c "$(declare -p urls); $(declare -f curl_three); curl_three"
    check_others curl
done
bench_summary
