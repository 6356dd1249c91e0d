#!/usr/bin/env bash
# The real program on a virtual screen: it opens its window, and a
# termination request closes it cleanly (exit 0, the settings file written).
#   smoke_test.sh PATH/TO/skiffmark
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -u
program=$1
work=$2
"$program" --no-splash --hive "$work/registry.sqlite" >"$work/out.txt" 2>&1 &
pid=$!
# The window appears under its caption.
for _ in $(seq 600); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Skiffmark 3.7"'; then
        break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program ended before its window appeared"; cat "$work/out.txt"; exit 1
    fi
    sleep 0.2
done
if ! xwininfo -root -tree 2>/dev/null | grep -q '"Skiffmark 3.7"'; then
    echo "no window"; kill -9 "$pid"; cat "$work/out.txt"; exit 1
fi
kill -TERM "$pid"
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the window did not close"; kill -9 "$pid"; exit 1
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/out.txt"; exit 1; }
[ -s "$work/registry.sqlite" ] || { echo "no settings file"; exit 1; }
echo "window opened and closed cleanly"
INSIDE
chmod +x "$work/inside.sh"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$work/inside.sh" "$program" "$work"
