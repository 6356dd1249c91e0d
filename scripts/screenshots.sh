#!/usr/bin/env bash
# Renders the windows into docs/screenshots/ (or the folder given): the main
# window in each colour scheme and language, during and after a walk of a
# local test site, the statistics, a filtered result list, a task dialog, the
# splash, About and What's-new boxes, the Help tab, the dialogs, the rule
# windows and the update dialogs. Runs on
# a virtual screen (Xvfb).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-"$root/docs/screenshots"}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Quiet unless the build fails: then its messages, which the build tool prints on standard output.
if ! build_log=$(cmake --build "$root/build" --target skiffmark_screenshots 2>&1); then
    printf '%s\n' "$build_log" >&2
    exit 1
fi
mkdir -p "$folder"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$root/build/tests/gui/skiffmark_screenshots" "$folder" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
