#!/usr/bin/env bash
# Installs what is needed, builds, and opens the desktop application with the
# given arguments (a session file, --no-splash, --hive FILE).
#   scripts/run.sh [ARGS...]         the window
#   scripts/run.sh --cli [ARGS...]   the headless program (skiffmark-cli)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Progress goes to stderr, so that the headless program's output stays clean
# to pipe: the first run installs and builds for several minutes.
say() { echo "== $*" >&2; }
say "checking the Debian packages the build needs"
"$root/scripts/deps.sh" >&2
say "configuring (build/)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ "${1:-}" = "--cli" ]; then
    shift
    say "building skiffmark-cli"
    cmake --build "$root/build" --target skiffmark-cli >&2
    exec "$root/build/src/cli/skiffmark-cli" "$@"
fi
say "building skiffmark"
cmake --build "$root/build" --target skiffmark >&2
say "starting skiffmark"
exec "$root/build/src/gui/skiffmark" "$@"
