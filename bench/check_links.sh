#!/usr/bin/env bash
# The Python documentation walked with the collected links checked, against
# the same walk without checks. The pages link to many hosts on the internet:
# a copy of the corpus has every such origin mapped to one of 49 local ports
# (the same origin always to the same port), so that every check stays on
# 127.0.0.1 and nothing is "not checked" for leaving it. The page port serves
# the corpus; the other ports answer 200 for any path of the corpus and 404
# for the rest, as nginx does.
#   bench/check_links.sh            (not part of scripts/test.sh)
#   RUNS=5 bench/check_links.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-3}
corpus=/usr/share/doc/python3.11/html

"$root/scripts/deps.sh" --bench
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" --target skiffmark-cli >/dev/null
cli="$root/build/src/cli/skiffmark-cli"

work=$(mktemp -d)
chmod 755 "$work"  # nginx's workers read the copy of the corpus
nginx_pid=""
cleanup() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

port_is_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
base=23000
while true; do
    free=yes
    for ((p = base; p < base + 50; p++)); do
        port_is_free "$p" || { free=no; break; }
    done
    [ "$free" = yes ] && break
    base=$((base + 50))
done

# The corpus with each outside origin written as a local one.
cp -r "$corpus" "$work/site"
python3 - "$work/site" "$base" <<'EOF'
import os, re, sys, zlib
site, base = sys.argv[1], int(sys.argv[2])
origin = re.compile(rb'(href|src)="(https?://[^/"?#]+)')
def local(match):
    port = base + 1 + zlib.crc32(match.group(2).lower()) % 49
    return match.group(1) + b'="http://127.0.0.1:' + str(port).encode()
for folder, _, names in os.walk(site):
    for name in names:
        if name.endswith('.html'):
            path = os.path.join(folder, name)
            with open(path, 'rb') as f:
                text = f.read()
            with open(path, 'wb') as f:
                f.write(origin.sub(local, text))
EOF

listens=""
for ((p = base; p < base + 50; p++)); do
    listens+="    listen 127.0.0.1:$p;"$'\n'
done
mkdir -p "$work/nginx"
cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
    log_format timed '\$msec \$server_port \$request_method \$status';
    access_log $work/nginx/access.log timed;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    types { text/html html; text/css css; application/javascript js; image/png png; image/svg+xml svg; }
    keepalive_requests 100000;
    server {
$listens
        root $work/site;
    }
}
EOF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
nginx_pid=$!
for _ in $(seq 50); do
    port_is_free "$base" || break
    sleep 0.1
done
log="$work/nginx/access.log"

walk_options=(--set WalkerDefaultDepthSite=0 --set AgentSpeedFactor=0 --set AgentAdaptativeUse=0
              --set AgentHumanBehaviour=0 --set WalkerAllowedMaxPage=10000 --set WalkerDefaultMaxPage=10000
              --set WalkerAllowedDepthPage=20 --set WalkerDefaultDepthPage=20
              --set ScannerLimitSize=0 --set LoggingVerbose=0 --quiet)
one="http://127.0.0.1:$base/index.html"

# run LABEL CHECK: wall seconds, the walk's seconds (first to last GET of the
# page port), its GETs, the checks' requests (every request but the walk's
# HEAD and GET of the page port... counted as the other ports' plus the page
# port's HEADs beyond its GETs), and the broken links exported.
run() {
    local label=$1 check=$2
    : >"$log"
    local start end
    start=$(date +%s.%N)
    "$cli" walk "$one" "${walk_options[@]}" --set "CheckCollectedLinks=$check" \
        --export "broken-txt:$work/broken-$label.txt" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    sleep 0.2  # nginx writes its log lines as answers end
    local wall walk gets heads others broken
    wall=$(echo "$end - $start" | bc -l)
    read -r walk gets < <(awk -v p="$base" '$2 == p && $3 == "GET" { if (!n++) first = $1; last = $1 }
                                          END { printf "%.3f %d\n", last - first, n }' "$log")
    heads=$(awk -v p="$base" '$2 == p && $3 == "HEAD"' "$log" | wc -l)
    others=$(awk -v p="$base" '$2 != p' "$log" | wc -l)
    broken=$(grep -cv '^[[:space:]]' "$work/broken-$label.txt" 2>/dev/null || true)
    echo "$wall $walk $gets $((heads - gets + others)) ${broken:-0}" >>"$work/figures-$label"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_of() { awk -v c="$2" '{ print $c }' "$work/figures-$1" | median; }

echo "corpus: $(find "$corpus" -name '*.html' | wc -l) pages, outside origins mapped to ports $((base + 1))-$((base + 49)); $runs runs each"
for ((i = 1; i <= runs; i++)); do
    export SKIFFMARK_HIVE="$work/hive-$i.sqlite"
    run off false
    run on true
done

printf '\n%-44s %12s %12s %10s   %s\n' "walk of one site (medians)" "checks off" "checks on" "ratio" "goal"
printf '%-44s %12.2f %12.2f %10.2f\n' "wall time, to the end of the checks (s)" "$(column_of off 1)" "$(column_of on 1)" \
    "$(echo "$(column_of on 1) / $(column_of off 1)" | bc -l)"
printf '%-44s %12.2f %12.2f %10.2f   <= 1.10\n' "the walk's own time (s)" "$(column_of off 2)" "$(column_of on 2)" \
    "$(echo "$(column_of on 2) / $(column_of off 2)" | bc -l)"
printf '%-44s %12d %12d\n' "pages walked (GET)" "$(column_of off 3)" "$(column_of on 3)"
printf '%-44s %12d %12d\n' "check requests" "$(column_of off 4)" "$(column_of on 4)"
printf '%-44s %12d %12d\n' "broken links exported" "$(column_of off 5)" "$(column_of on 5)"
