#!/usr/bin/env bash
# Installs what building, running and testing VORNA and tragget need on Debian 12.
# Installs only what is missing, so a second run costs a second.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
    libqt6sql6-sqlite  # the list of downloads: SQLite through Qt SQL
    libcurl4-openssl-dev libssl-dev libgtest-dev
    nginx-light python3 python3-pyftpdlib vsftpd curl openssl ca-certificates
    xvfb xauth bc time
    dbus-daemon  # the desktop services tests run against, on a bus of their own
    openbox libxcb1-dev  # the skinned frame's maximize with and without a window manager
    bsdutils groff-base  # script: the terminal test of vorna-get; groff: its man page check
    libjs-underscore libxslt1-dev
    clang libclang-rt-14-dev  # the fuzz targets: clang's libFuzzer and sanitizer runtimes
    clang-format  # the layout of the code, checked by scripts/check-format.sh
    tinyproxy  # the HTTP proxy with a login that the proxy tests start
    qtkeychain-qt6-dev  # remembered passwords in the desktop's secret store
    aria2  # the peer the several-connections benchmark measures against
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
