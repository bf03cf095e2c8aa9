# Sourced by the download benchmarks. bench_run runs one download under /usr/bin/time,
# checks the file it made and prints its figures; bench_summary prints each tool's
# medians and vorna-get's ratios to curl. Callers set bench_dir (a scratch folder).

printf '%-10s %5s %9s %9s %10s\n' tool round 'wall s' 'CPU s' 'peak MiB'

# bench_run TOOL ROUND OUT EXPECTED_SHA1 COMMAND...
bench_run() {
    local tool=$1 round=$2 out=$3 expected=$4
    shift 4
    rm -f "$out"
    /usr/bin/time -f '%e %U %S %M' -o "$bench_dir/time" "$@" >/dev/null 2>"$bench_dir/err" || {
        echo "$tool failed:" >&2; cat "$bench_dir/err" >&2; exit 1; }
    [ "$(sha1sum < "$out")" = "$expected" ] || { echo "$tool: the downloaded file differs" >&2; exit 1; }
    local wall user sys peak
    read -r wall user sys peak < <(tail -n 1 "$bench_dir/time")
    echo "$tool $wall $(echo "$user + $sys" | bc -l) $(echo "$peak / 1024" | bc -l)" >> "$bench_dir/figures"
    tail -n 1 "$bench_dir/figures" | awk -v r="$round" '{ printf "%-10s %5d %9.2f %9.2f %10.1f\n", $1, r, $2, $3, $4 }'
}

bench_summary() {
    awk '
        function median(list,   n, a, i, j, t) {
            n = split(list, a, " ")
            for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j] < a[j-1]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        { wall[$1] = wall[$1] " " $2; cpu[$1] = cpu[$1] " " $3; mem[$1] = mem[$1] " " $4 }
        END {
            for (t in wall) { w[t] = median(wall[t]); c[t] = median(cpu[t]); m[t] = median(mem[t])
                printf "median %-10s wall %6.2f s  CPU %6.2f s  peak %6.1f MiB\n", t, w[t], c[t], m[t] }
            printf "vorna-get / curl: wall %.2f  CPU %.2f  peak memory %.2f\n",
                w["vorna-get"] / w["curl"], c["vorna-get"] / c["curl"], m["vorna-get"] / m["curl"]
        }' "$bench_dir/figures"
}
