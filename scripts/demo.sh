#!/usr/bin/env bash
# Installs what is missing, builds Flowdeck and the controller simulator,
# starts the simulator on the default port (COM2) and runs Flowdeck against it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFLOWDECK_TESTS=OFF -DFLOWDECK_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target flowdeck kfr22-sim

build/sim/kfr22-sim &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT

# Wait for the simulator's port link to appear.
root=${FLOWDECK_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}}
for _ in $(seq 1 50); do
    [ -e "$root/NVLLiquidValve/ports/COM2" ] && break
    sleep 0.1
done

build/app/flowdeck "$@"
