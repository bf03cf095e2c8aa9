#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test. The
# tests start their own servers (nginx, an FTP server) on loopback as CTest fixtures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DVORNA_WERROR=ON
cd "${BUILD_DIR:-$root/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 --parallel 2 "$@"
