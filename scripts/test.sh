#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs a short fuzzing pass, the serial tests
# under ThreadSanitizer and every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)

# The fuzz targets need clang's libFuzzer; they get a build of their own.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DFLOWDECK_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
for target in build-fuzz/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    echo "== short fuzzing pass: $(basename "$target")"
    "$target" -runs=300000 -max_len=1200 -seed=1 2>&1 | tail -n 2
done

# The serial line's threads (the comm event thread, its arming and the port
# stream) under ThreadSanitizer, in a build of its own.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLOWDECK_TSAN=ON \
    -DFLOWDECK_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target serial_tests
echo "== serial and comm-thread tests under ThreadSanitizer"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" QT_QPA_PLATFORM=offscreen \
    build-tsan/tests/serial/serial_tests --gtest_brief=1

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFLOWDECK_SANITIZE=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 300
