#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzzing/ and runs each for
# SECONDS of CPU time (default 60), JOBS targets at a time (default: the number
# of cores).
# The growing corpus stays in build/fuzzing/corpus/<target>/, seeded from
# fuzz/corpus/<target>/; an input that makes a target fail is written there as
# crash-*, leak-*, timeout-* or oom-*, where the replay tests pick it up.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

scripts/deps.sh
cmake -S . -B build/fuzzing -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DSKIFFMARK_FUZZ=ON -DBUILD_TESTING=OFF -DSKIFFMARK_BUILD_BENCH=OFF \
      -DSKIFFMARK_SANITIZE="address;undefined;fuzzer-no-link" >/dev/null
cmake --build build/fuzzing

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in build/fuzzing/fuzz/fuzz_*; do
        targets+=("$(basename "$program" | sed 's/^fuzz_//')")
    done
fi

# Whole pages and session files need room; the rest are short texts.
max_len() {
    case "$1" in
        page_analysis|session_file|session_clipboard) echo 32768 ;;
        *) echo 4096 ;;
    esac
}

# Runs one target until it has had SECONDS of CPU time, starting it again after
# a failure (each failure leaves its input in fuzz/corpus/<target>/).
run_target() {
    local target=$1
    local work=build/fuzzing/corpus/$target
    local log=build/fuzzing/$target.log
    mkdir -p "$work" "fuzz/corpus/$target"
    # Seeds join the working corpus; past failures stay out, so that one that is
    # not fixed yet does not stop every restart at once.
    find "fuzz/corpus/$target" -maxdepth 1 -type f ! -name 'crash-*' ! -name 'leak-*' ! -name 'timeout-*' \
         ! -name 'oom-*' -exec cp -n -t "$work" {} +
    : >"$log"
    local started=$SECONDS failures=0 cpu=0
    local TIMEFORMAT='cpu %U %S'
    while [ "$cpu" -lt "$seconds" ]; do
        if ! { time nice -n 10 build/fuzzing/fuzz/fuzz_"$target" "$work" \
                   -max_total_time="$((seconds - cpu))" -max_len="$(max_len "$target")" -timeout=25 \
                   -rss_limit_mb=2048 -artifact_prefix="fuzz/corpus/$target/" -print_final_stats=1 \
                   >>"$log" 2>&1; } 2>>"$log"; then
            failures=$((failures + 1))
        fi
        cpu=$(awk '/^cpu /{total += $2 + $3} END {printf "%.0f", total}' "$log")
    done
    echo "$target: $((SECONDS - started)) s, ${cpu} CPU s, $(ls "$work" | wc -l) corpus inputs, $failures failure(s)"
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
running=0
for target in "${targets[@]}"; do
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait
