#!/usr/bin/env bash
# Installs every Debian package that building, testing and the demo need.
# Does nothing when all of them are present; uses sudo when not run as root.
set -euo pipefail

packages=(
    # toolchain and build
    g++ cmake ninja-build pkg-config
    # the program: Qt 6 Widgets and PrintSupport (offscreen platform included)
    qt6-base-dev
    # the valve history: SQLite on a bench, PostgreSQL's client library for a
    # plant's server, and the server itself, which the tests start in a
    # temporary folder
    libsqlite3-dev libpq-dev postgresql
    # tests and benchmarks; pdftotext and pdfinfo read printed sheets back
    libgtest-dev libgmock-dev libbenchmark-dev poppler-utils
    # the fuzz target: clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-dev
    # an independent Modbus ASCII client used to check the controller simulator
    python3 python3-pymodbus python3-serial python3-serial-asyncio
    # fonts the widgets draw with, so rendering never depends on the machine
    fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fontconfig
    # the formatting check
    clang-format
    # validators of the desktop entry and the AppStream metainfo
    desktop-file-utils appstream
    # the Debian package: dpkg-shlibdeps computes its dependencies
    dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
