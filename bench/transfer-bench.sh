#!/usr/bin/env bash
# Runs the download benchmarks one after another (HTTP, HTTPS, FTP and the start) and
# prints, after each one's own figures, the table of vorna-get's ratios to curl that the
# README keeps: one alternating run each, so the ratios hold on a noisy machine.
# Usage: bench/transfer-bench.sh [ROUNDS] [SIZE_MIB]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-7}
size_mib=${2:-1024}
log=$(mktemp -d /tmp/vorna-bench-log.XXXXXX)
trap 'rm -rf "$log"' EXIT

run() {
    local name=$1
    shift
    "$@" | tee "$log/$name"
    echo
}
run http "$root/bench/http-bench.sh" "$rounds" "$size_mib"
run https "$root/bench/https-bench.sh" "$rounds" "$size_mib"
run ftp "$root/bench/ftp-bench.sh" "$rounds" "$size_mib"
run start "$root/bench/start-bench.sh" "$rounds"

# ratios NAME [SERVER]: the "vorna-get / curl" line of a run (for FTP, of one server's part).
ratios() {
    awk -v server="${2:-}" '
        server != "" && /^FTP, / { inside = index($0, "FTP, " server ",") == 1 }
        (server == "" || inside) && /^vorna-get \/ curl:/ { print; exit }' "$log/$1"
}
peak() {
    awk '/^median vorna-get/ { p = $(NF - 1) } /^median curl/ { c = $(NF - 1) }
         END { printf "%s MiB (curl %s)", p, c }' "$log/$1"
}
field() { awk -v key="$1" '{ for (i = 1; i < NF; i++) if ($i == key) { print $(i + 1); exit } }'; }

echo "Summary: $size_mib MiB, medians of $rounds alternating rounds"
printf '| %-28s | %-6s | %-6s | %-26s |\n' "vorna-get / curl" wall CPU "peak memory"
printf '|%s|%s|%s|%s|\n' "------------------------------" "--------" "--------" "----------------------------"
for row in "HTTPS, nginx:https:" "HTTP, nginx:http:" "FTP, vsftpd:ftp:vsftpd" "FTP, pyftpdlib:ftp:pyftpdlib"; do
    IFS=: read -r label name server <<<"$row"
    line=$(ratios "$name" "$server")
    [ -n "$line" ] || continue
    printf '| %-28s | %-6s | %-6s | %-26s |\n' "$label" "$(field wall <<<"$line")" "$(field CPU <<<"$line")" \
        "$([ -z "$server" ] && peak "$name" || echo "$(field memory <<<"$line") of curl's")"
done
grep -E '^(vorna-get:|one start:)' "$log/start"
