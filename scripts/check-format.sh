#!/usr/bin/env bash
# Checks that every C++ file git tracks is laid out as .clang-format says; with --fix,
# lays them out so. Lists the files that differ and fails when there are any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v clang-format >/dev/null || scripts/install-deps.sh
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# One run for all files; each difference is reported as "file:line:col: error: ...".
mapfile -t differing < <(clang-format --dry-run --Werror "${files[@]}" 2>&1 \
    | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ ${#differing[@]} -gt 0 ]; then
    printf 'Not laid out as .clang-format says (scripts/check-format.sh --fix lays them out):\n' >&2
    printf '  %s\n' "${differing[@]}" >&2
    exit 1
fi
echo "All ${#files[@]} C++ files are laid out as .clang-format says."
