#!/usr/bin/env bash
# Fails when a C++ source of ours differs from what clang-format makes of it
# (the repo's .clang-format); prints the places. Fix with `clang-format -i`.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "formatting: all sources as clang-format has them"
