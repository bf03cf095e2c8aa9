#!/usr/bin/env bash
# Measures the tragget control through tragget-host against a local nginx:
#  - GetURL of a 256 MiB body with each ChunkSize (1024, 2048, 32767 bytes), against curl
#    fetching the same body to /dev/null: throughput and peak memory;
#  - ParseHTML (lbrBoth) of a 20 MB page holding 100,000 tags: its time, and the pure
#    extraction alone (tragget_html_bench) when it is built.
# Usage: bench/tragget-bench.sh [SIZE_MIB]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size_mib=${1:-256}
build=${BUILD_DIR:-$root/build}
host="$build/bin/tragget-host"
state=$(mktemp -d /tmp/tragget-bench.XXXXXX)
trap '"$root/tests/servers/nginx/stop.sh" "$state"; rm -rf "$state"' EXIT

export XDG_CONFIG_HOME="$state/config"
"$root/tests/servers/nginx/start.sh" "$state" >/dev/null
head -c $((size_mib * 1024 * 1024)) /dev/urandom > "$state/www/bench.bin"
base="http://127.0.0.1:$(cat "$state/port")"
"$host" --register "$build/bin/libtragget.so" get Status >/dev/null 2>&1

# peak KiB and seconds of one command, into $peak and $secs
measure() {
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$state/peak" "$@" >"$state/out" 2>"$state/err" || { cat "$state/out" "$state/err" >&2; exit 1; }
    end=$(date +%s.%N)
    peak=$(cat "$state/peak")
    secs=$(echo "$end - $start" | bc -l)
}

echo "GetURL of a ${size_mib} MiB body (the whole body is held in memory, as the control does)"
printf '%-22s %12s %14s\n' what 'MiB/s' 'peak RSS KiB'
for chunk in 0 1 2; do
    measure "$host" --quiet --timing put ChunkSize "$chunk" put FileURL "\"$base/bench.bin\"" call GetURL get Status
    grep -q '^result 0$' "$state/out" || { echo "GetURL did not end in lbrReady" >&2; cat "$state/out" >&2; exit 1; }
    ms=$(sed -n 's/^time call GetURL: \(.*\) ms$/\1/p' "$state/out")
    bytes=(1024 2048 32767)
    printf '%-22s %12.1f %14d\n' "GetURL chunk ${bytes[$chunk]}" "$(echo "$size_mib / ($ms / 1000)" | bc -l)" "$peak"
done
measure curl -s -o /dev/null "$base/bench.bin"
printf '%-22s %12.1f %14d\n' "curl to /dev/null" "$(echo "$size_mib / $secs" | bc -l)" "$peak"

echo
echo "ParseHTML of a 20 MB page with 100,000 tags"
python3 - "$state/www/page.html" <<'PY'
import sys
tags = 100000
filler = "x" * (20_000_000 // tags - 60)
parts = ["<html><body>\r\n"]
for i in range(tags):
    if i % 2 == 0:
        parts.append(f'<IMG\r\nsrc="Pics/Img{i}.GIF" alt="p">')
    else:
        parts.append(f'<a href="../Docs/Page{i}.html?x=1">l</a>')
    parts.append(f"<p>{filler}</p>\n")
parts.append("</body></html>")
open(sys.argv[1], "w").write("".join(parts))
PY
printf 'page: %s bytes\n' "$(stat -c %s "$state/www/page.html")"
measure "$host" --quiet --timing put ChunkSize 2 put FileURL "\"$base/page.html\"" call GetURL \
    call ParseHTML 2 images
grep '^time call ParseHTML' "$state/out"
printf 'images found: %s, peak RSS %d KiB\n' "$(sed -n 's/^count //p' "$state/out" | head -1)" "$peak"
if [ -x "$build/bin/tragget_html_bench" ]; then
    echo
    echo "extraction alone (tragget_html_bench):"
    "$build/bin/tragget_html_bench"
fi
