#!/usr/bin/env bash
# Builds the Debian package from a release build: build-package/flowdeck_<version>_amd64.deb.
# Its dependencies are worked out from the programs (dpkg-shlibdeps) plus the
# fonts the gauges draw with.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFLOWDECK_TESTS=OFF -DFLOWDECK_BENCH=OFF >/dev/null
cmake --build build-package -j "$(nproc)"
# A package left from an earlier release would match the README's install
# command too.
rm -f build-package/flowdeck_*_amd64.deb
(cd build-package && cpack -G DEB)
ls build-package/flowdeck_*_amd64.deb
