#!/usr/bin/env bash
# Builds with AddressSanitizer (its leak checker included) and UndefinedBehaviorSanitizer
# into build-asan (or $BUILD_DIR), apart from the ordinary build, and runs every test.
# Any report fails the test that made it. Then builds the fuzz targets with clang into
# build-fuzz (or $FUZZ_BUILD_DIR) and runs each for a few seconds ($FUZZ_SECONDS, default
# 8) from its seeds in fuzz/corpus; a crash or a broken promise fails the script.
#
#   scripts/run-sanitizers.sh [-jN] [ctest arguments ...]
#
# -jN builds and runs N at a time (default: the number of processors).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-asan}
jobs=$(nproc)
if [[ ${1:-} =~ ^-j([0-9]+)$ ]]; then
    jobs=${BASH_REMATCH[1]}
    shift
fi

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNA_WERROR=ON "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --parallel "$jobs"

# The tools the tests start (vorna-get, tragget-host) inherit these settings.
# intercept_tls_get_addr=0: this runtime guesses where a library's thread-local block starts
# from a header layout that glibc no longer has, and when the guess lands the leak checker
# reads from a wild address and dies at exit (after the control's libraries are loaded).
# Without the interception the blocks are still found through the thread's own pointers.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure --timeout 900 --parallel "$jobs" "$@")

fuzzBuild=${FUZZ_BUILD_DIR:-$root/build-fuzz}
cmake -S "$root" -B "$fuzzBuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNA_WERROR=ON "${launcher[@]}" \
    -DCMAKE_CXX_COMPILER=clang++ -DVORNA_FUZZ=ON >/dev/null
cmake --build "$fuzzBuild" --target vorna_fuzz --parallel "$jobs"
# What a run finds beyond the seeds stays in the build folder, never in the tree.
for seeds in "$root"/fuzz/corpus/*/; do
    target=$(basename "$seeds")
    found="$fuzzBuild/fuzz/found/$target"
    mkdir -p "$found"
    echo "Fuzzing $target"
    "$fuzzBuild/fuzz/$target" -max_total_time="${FUZZ_SECONDS:-8}" -print_final_stats=0 \
        -artifact_prefix="$fuzzBuild/fuzz/$target-" "$found" "$seeds" 2>"$fuzzBuild/fuzz/$target.log" \
        || { tail -n 40 "$fuzzBuild/fuzz/$target.log"; echo "$target failed" >&2; exit 1; }
done
