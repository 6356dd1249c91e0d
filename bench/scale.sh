#!/usr/bin/env bash
# The sizes: a walk of generated sites on 127.0.0.1 (bench_synthetic_web) that
# collects ten million distinct results (4 sites x 2 500 pages x 1 000 links by
# default), then the same walk followed by the big exports. Prints the wall
# time, the peak resident size, the bytes held per result and the export
# rates, each beside its goal.
#   bench/scale.sh                          (not part of scripts/test.sh)
#   SITES=4 PAGES=250 LINKS=1000 bench/scale.sh     a tenth of the size
#   EXPORTS=0 bench/scale.sh                        the walk alone
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sites=${SITES:-4}
pages=${PAGES:-2500}
links=${LINKS:-1000}
exports=${EXPORTS:-1}

"$root/scripts/deps.sh" --bench
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target skiffmark-cli bench_synthetic_web >/dev/null
cli="$root/build/src/cli/skiffmark-cli"

work=$(mktemp -d)
exec 8> >("$root/build/bench/bench_synthetic_web" "$sites" "$pages" "$links" >"$work/ports")
cleanup() {
    exec 8>&-  # the server ends when its input closes
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
    grep -q '^ready$' "$work/ports" 2>/dev/null && break
    sleep 0.1
done
urls=()
while read -r port; do
    [ "$port" = ready ] || urls+=("http://127.0.0.1:$port/")
done <"$work/ports"
expected=$((sites * (pages * (links + 1) - 1)))  # the start pages are sites, not results

export SKIFFMARK_HIVE="$work/hive.sqlite"
walk_options=(--set WalkerDefaultDepthSite=0 --set AgentSpeedFactor=0 --set AgentAdaptativeUse=0
              --set AgentHumanBehaviour=0 --set WalkerAllowedMaxPage=10000 --set WalkerDefaultMaxPage=10000
              --set WalkerAllowedDepthPage=20 --set WalkerDefaultDepthPage=20 --set ScannerLimitSize=0
              --set LoggingVerbose=0 --set "ThreadsMax=$((sites < 5 ? 5 : sites))")

# walk LABEL [EXPORT...]: wall seconds, CPU seconds, peak KB and the results
# the last progress line counts, into $work/LABEL.
walk() {
    local label=$1
    shift
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -f "%U %S %M" -o "$work/time" "$cli" walk "${urls[@]}" "${walk_options[@]}" "$@" \
        >/dev/null 2>"$work/progress-$label" || true
    end=$(date +%s.%N)
    local user system kb results
    read -r user system kb < <(tail -1 "$work/time")
    results=$(grep -o 'URLs [0-9]*' "$work/progress-$label" | tail -1 | awk '{print $2}')
    echo "$(echo "$end - $start" | bc -l) $(echo "$user + $system" | bc -l) $kb ${results:-0}" >"$work/$label"
}

echo "synthetic web: $sites sites x $pages pages x $links links ($expected distinct results expected)"
walk plain
read -r wall cpu kb results <"$work/plain"
bytes=$(echo "$kb * 1024 / ($results + ($results == 0))" | bc)
printf '%-44s %s\n' "what" "measured (goal)"
printf '%-44s %s of %s\n' "results walked" "$results" "$expected"
printf '%-44s %.1f s wall, %.1f s CPU\n' "walk" "$wall" "$cpu"
printf '%-44s %.0f MB (goal <= 700 MB)\n' "peak resident, all in" "$(echo "$kb / 1024" | bc -l)"
printf '%-44s %s B (goal <= 70 B)\n' "peak bytes per result" "$bytes"

if [ "$exports" = 1 ]; then
    # One walk with the exports after it: the export's cost is this walk's
    # time and peak above the plain one's.
    for kind in urls-txt urls-simple-xls urls-htf=0,0; do
        name=${kind%%=*}
        walk "$name" --export "$kind:$work/export-$name"
        read -r e_wall _ e_kb _ <"$work/$name"
        size=$(du -cb "$work"/export-"$name"* | tail -1 | cut -f1)
        rate=$(echo "$size / 1048576 / (($e_wall - $wall) + (($e_wall - $wall) <= 0))" | bc -l)
        above=$(echo "($e_kb - $kb) / 1024" | bc -l)
        printf '%-44s %.0f MB written, %.0f MB/s, %+.0f MB above the walk'"'"'s peak (goal >= 50 MB/s, <= 50 MB)\n' \
            "export $kind" "$(echo "$size / 1048576" | bc -l)" "$rate" "$above"
        rm -f "$work"/export-"$name"*
    done
fi
