#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target skiffmark-cli >/dev/null
exec "$root/build/src/cli/skiffmark-cli" "$@"
