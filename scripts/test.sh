#!/usr/bin/env bash
# Installs what is needed, builds everything into build/, runs every test (the
# window tests on Qt's offscreen platform, one on a virtual screen), then
# builds the core tests again under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them (with the replay of every fuzz corpus file), and last runs the
# crawl, workspace and update tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== checking the Debian packages the build needs"
scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
if [ "${CI:-}" = "true" ]; then
    werror=ON
fi

echo "== configuring and building everything (build/); the first build takes several minutes"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKIFFMARK_WERROR="$werror" >/dev/null
cmake --build build
echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs")

echo "== build with address and undefined-behaviour sanitizers (build/sanitize/)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKIFFMARK_SANITIZE="address;undefined" \
      -DSKIFFMARK_BUILD_BENCH=OFF -DSKIFFMARK_BUILD_GUI=OFF -DSKIFFMARK_WERROR="$werror" >/dev/null
cmake --build build/sanitize
echo "== core tests under the sanitizers"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build/sanitize && ctest --output-on-failure -j "$jobs" -L core)

echo "== build with the thread sanitizer (build/tsan/)"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKIFFMARK_SANITIZE=thread \
      -DSKIFFMARK_BUILD_BENCH=OFF -DSKIFFMARK_BUILD_GUI=OFF -DSKIFFMARK_WERROR="$werror" >/dev/null
cmake --build build/tsan --target crawl_tests workspace_tests update_tests
echo "== crawl, workspace and update tests under the thread sanitizer"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
(cd build/tsan && ctest --output-on-failure -j "$jobs" -L "core-(crawl|workspace|update)_tests")
