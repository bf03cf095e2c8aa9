# Sourced by the benchmarks that download from a local nginx, after they set root: sets
# build (BUILD_DIR or root/build) and bench_dir (a scratch folder for the server's state and
# the downloads, removed at the end), starts the server there (nginx, or nginx-tls when
# bench_server says so), stops it on exit (after bench_on_exit, when the caller defines
# one), and keeps the settings of the programs measured in bench_dir.
build=${BUILD_DIR:-$root/build}
bench_server=${bench_server:-nginx}
bench_dir=$(mktemp -d /tmp/vorna-bench.XXXXXX)
bench_cleanup() {
    if declare -F bench_on_exit >/dev/null; then bench_on_exit; fi
    "$root/tests/servers/$bench_server/stop.sh" "$bench_dir"
    rm -rf "$bench_dir"
}
trap bench_cleanup EXIT
"$root/tests/servers/$bench_server/start.sh" "$bench_dir" >/dev/null
export XDG_CONFIG_HOME=$bench_dir/config

# bench_random_file NAME SIZE_MIB: SIZE_MIB of random bytes that the server serves as /NAME.
bench_random_file() {
    head -c $(($2 * 1024 * 1024)) /dev/urandom > "$bench_dir/www/$1"
}
