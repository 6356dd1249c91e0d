#!/usr/bin/env bash
# Installs what is needed, builds everything into build/, runs every test, then
# builds the core tests again under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
if [ "${CI:-}" = "true" ]; then
    werror=ON
fi

echo "== build (build/)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKIFFMARK_WERROR="$werror" >/dev/null
cmake --build build
echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs")

echo "== build with address and undefined-behaviour sanitizers (build/sanitize/)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKIFFMARK_SANITIZE="address;undefined" \
      -DSKIFFMARK_BUILD_BENCH=OFF -DSKIFFMARK_WERROR="$werror" >/dev/null
cmake --build build/sanitize
echo "== core tests under the sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/sanitize && ctest --output-on-failure -j "$jobs" -L core)
