#!/usr/bin/env bash
# Downloads a file (1 GiB unless told) in passive mode from local FTP servers, vsftpd
# (when it can start: it runs as root) and pyftpdlib, with vorna-get and with curl,
# alternating, and prints each run's wall time, CPU seconds (user + system) and peak
# memory, then each tool's medians and vorna-get's ratios to curl, per server.
# Usage: bench/ftp-bench.sh [ROUNDS] [SIZE_MIB]     (build first: scripts/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
size_mib=${2:-1024}
build=${BUILD_DIR:-$root/build}
servers=$(mktemp -d /tmp/ftp-bench.XXXXXX)
cleanup() {
    "$root/tests/servers/vsftpd/stop.sh" "$servers/vsftpd"
    "$root/tests/servers/ftp/stop.sh" "$servers/pyftpdlib"
    rm -rf "$servers"
}
trap cleanup EXIT

head -c $((size_mib * 1024 * 1024)) /dev/urandom > "$servers/bench.bin"
expected=$(sha1sum < "$servers/bench.bin")

# bench_server NAME URL: the alternating runs against one server.
bench_server() {
    bench_dir=$servers/$1-runs
    mkdir -p "$bench_dir"
    local out=$bench_dir/out.bin
    echo "FTP, $1, $size_mib MiB"
    source "$root/bench/compare.sh"
    for round in $(seq "$rounds"); do
        bench_run vorna-get "$round" "$out" "$expected" \
            env XDG_CONFIG_HOME="$bench_dir/config" "$build/bin/vorna-get" --overwrite -o "$out" "$2"
        bench_run curl "$round" "$out" "$expected" curl -s --ftp-pasv -o "$out" "$2"
    done
    bench_summary
    echo
}

if [ "$(id -u)" -eq 0 ] && [ -x /usr/sbin/vsftpd ]; then
    mkdir -p "$servers/vsftpd/anon/pub"
    ln "$servers/bench.bin" "$servers/vsftpd/anon/pub/bench.bin"
    chmod 644 "$servers/bench.bin"
    "$root/tests/servers/vsftpd/start.sh" "$servers/vsftpd" >/dev/null
    bench_server vsftpd "ftp://127.0.0.1:$(cat "$servers/vsftpd/port")/pub/bench.bin"
else
    echo "vsftpd: skipped (needs root and /usr/sbin/vsftpd)"
fi

mkdir -p "$servers/pyftpdlib/root/pub"
ln "$servers/bench.bin" "$servers/pyftpdlib/root/pub/bench.bin"
"$root/tests/servers/ftp/start.sh" "$servers/pyftpdlib" >/dev/null
bench_server pyftpdlib "ftp://127.0.0.1:$(cat "$servers/pyftpdlib/port")/pub/bench.bin"
