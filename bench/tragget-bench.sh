#!/usr/bin/env bash
# Measures the tragget control through tragget-host against a local nginx and prints:
#  - GetURL of a SIZE_MIB body held in memory, with each ChunkSize, against curl fetching
#    the same body to /dev/null right before it (alternating): the time ratio, and the
#    control's peak memory over the body's size;
#  - ParseHTML (lbrBoth) of pages with 5,000, 20,000 and 100,000 tags, with and without
#    their src/href attribute (the two must take about the same time: the scan is linear);
#  - ParseHTML of a 20 MB page holding 100,000 tags.
# Usage: bench/tragget-bench.sh [SIZE_MIB]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size_mib=${1:-256}
source "$root/bench/nginx-server.sh"
host="$build/bin/tragget-host"
bench_random_file bench.bin "$size_mib"
base="http://127.0.0.1:$(cat "$bench_dir/port")"
"$host" --register "$build/bin/libtragget.so" get Status >/dev/null 2>&1

# peak KiB and seconds of one command, into $peak and $secs
measure() {
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$bench_dir/peak" "$@" >"$bench_dir/out" 2>"$bench_dir/err" || { cat "$bench_dir/out" "$bench_dir/err" >&2; exit 1; }
    end=$(date +%s.%N)
    peak=$(cat "$bench_dir/peak")
    secs=$(echo "$end - $start" | bc -l)
}
# the milliseconds tragget-host printed for one call, e.g. ms_of "call GetURL"
ms_of() { sed -n "s/^time $1[^:]*: \(.*\) ms$/\1/p" "$bench_dir/out" | head -1; }

body_kib=$((size_mib * 1024))
measure "$host" --quiet get Status
rest_kib=$peak
echo "GetURL of a ${size_mib} MiB body held in memory; curl to /dev/null just before each"
echo "(tragget-host at rest, before any fetch: ${rest_kib} KiB; own/body = (peak - that) / body)"
printf '%-16s %10s %10s %8s %14s %10s %10s\n' chunk 'GetURL s' 'curl s' ratio 'peak RSS KiB' peak/body own/body
for chunk in 0 1 2; do
    measure curl -s -o /dev/null "$base/bench.bin"
    curl_secs=$secs
    measure "$host" --quiet --timing put ChunkSize "$chunk" put FileURL "\"$base/bench.bin\"" call GetURL get Status
    grep -q '^result 0$' "$bench_dir/out" || { echo "GetURL did not end in lbrReady" >&2; cat "$bench_dir/out" >&2; exit 1; }
    get_secs=$(echo "$(ms_of 'call GetURL') / 1000" | bc -l)
    bytes=(1024 2048 32767)
    printf '%-16s %10.2f %10.2f %8.2f %14d %10.3f %10.3f\n' "${bytes[$chunk]} bytes" "$get_secs" "$curl_secs" \
        "$(echo "$get_secs / $curl_secs" | bc -l)" "$peak" "$(echo "$peak / $body_kib" | bc -l)" \
        "$(echo "($peak - $rest_kib) / $body_kib" | bc -l)"
done

# page.html with TAGS tags, half images and half links; WITH=1 gives each its attribute.
make_page() {
    python3 - "$1" "$2" "$3" "$4" <<'PY'
import sys
path, tags, with_attribute, size = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1", int(sys.argv[4])
filler = "x" * max(0, size // tags - 60)
parts = ["<html><body>\r\n"]
for i in range(tags):
    if i % 2 == 0:
        parts.append(f'<IMG\r\nsrc="Pics/Img{i}.GIF" alt="p">' if with_attribute else '<IMG\r\nalt="p">')
    else:
        parts.append(f'<a href="../Docs/Page{i}.html?x=1">l</a>' if with_attribute else '<a name="n">l</a>')
    parts.append(f"<p>{filler}</p>\n")
parts.append("</body></html>")
open(path, "w").write("".join(parts))
PY
}
parse() {
    measure "$host" --quiet --timing put ChunkSize 2 put FileURL "\"$base/$1\"" call GetURL call ParseHTML 2
    ms_of 'call ParseHTML'
}

echo
echo "ParseHTML (lbrBoth), tags with and without their src/href"
printf '%-10s %16s %18s\n' tags 'with ms' 'without ms'
for tags in 5000 20000 100000; do
    make_page "$bench_dir/www/with.html" "$tags" 1 0
    make_page "$bench_dir/www/without.html" "$tags" 0 0
    printf '%-10s %16s %18s\n' "$tags" "$(parse with.html)" "$(parse without.html)"
done

echo
make_page "$bench_dir/www/page.html" 100000 1 20000000
printf 'ParseHTML (lbrBoth) of a %s-byte page with 100,000 tags: %s ms\n' \
    "$(stat -c %s "$bench_dir/www/page.html")" "$(parse page.html)"
