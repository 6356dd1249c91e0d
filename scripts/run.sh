#!/usr/bin/env bash
# Installs what is needed, builds, and opens the desktop application with the
# given arguments (a session file, --no-splash, --hive FILE).
#   scripts/run.sh [ARGS...]         the window
#   scripts/run.sh --cli [ARGS...]   the headless program (skiffmark-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "${1:-}" = "--cli" ]; then
    shift
    cmake --build "$root/build" --target skiffmark-cli >/dev/null
    exec "$root/build/src/cli/skiffmark-cli" "$@"
fi
cmake --build "$root/build" --target skiffmark >/dev/null
exec "$root/build/src/gui/skiffmark" "$@"
