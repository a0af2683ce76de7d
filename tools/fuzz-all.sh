#!/usr/bin/env bash
# Runs every fuzz target for a chosen time with several workers each, for the long runs before a
# release (the test command runs only a short pass). Builds the fuzz build first (clang, the same
# options as the test command). Each target works on its own corpus in build-fuzz/corpus/NAME,
# seeded from fuzz/corpus/NAME and kept between runs; crashes go to build-fuzz/artifacts, one log
# per target to build-fuzz/logs. At the end it prints, per target, the inputs run, the inputs per
# second, the coverage at the start and at the end, and the crash, out-of-memory and slow inputs
# kept so far.
#
# Usage: tools/fuzz-all.sh [SECONDS [WORKERS [TARGET...]]]   (defaults: 1800 s, 2 workers, all)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-1800}
workers=${2:-2}
shift $(($# < 2 ? $# : 2))
dir="$top/build-fuzz"

cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVIVERUZI_FUZZ=ON \
    -DVIVERUZI_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)"

# The same options as the test command (tools/bootstrap.sh says why TLS is not intercepted).
export ASAN_OPTIONS=${ASAN_OPTIONS:-"detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"}
export LSAN_OPTIONS=${LSAN_OPTIONS:-"suppressions=$top/tools/lsan.supp:print_suppressions=0"}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-"print_stacktrace=1:halt_on_error=1"}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for fuzzer in "$dir"/fuzz/fuzz_*; do
        [ -x "$fuzzer" ] && targets+=("$(basename "$fuzzer")")
    done
fi

mkdir -p "$dir/artifacts" "$dir/logs"
pids=()
for name in "${targets[@]}"; do
    corpus="$dir/corpus/$name"
    mkdir -p "$corpus"
    seeds="$top/fuzz/corpus/${name#fuzz_}"
    if [ -d "$seeds" ]; then cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true; fi
    echo "== $name: ${seconds}s with $workers workers, log $dir/logs/$name.log"
    "$dir/fuzz/$name" -fork="$workers" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -artifact_prefix="$dir/artifacts/$name-" \
        "$corpus" >"$dir/logs/$name.log" 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

# In fork mode each progress line reads "#RUNS: cov: C ft: F corp: N exec/s: E ... time: Ts".
printf '\n%-14s %12s %8s %10s %10s %8s %6s %s\n' target runs exec/s "cov start" "cov end" seconds finds "slow/timeouts"
for name in "${targets[@]}"; do
    log="$dir/logs/$name.log"
    first=$(grep -E '^#[0-9]+: cov:' "$log" | head -n 1 || true)
    last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)
    field() { sed -E "s|.* $1:? ([0-9]+).*|\\1|" <<<"$2"; }
    runs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
    finds=$(find "$dir/artifacts" -maxdepth 1 \( -name "$name-crash-*" -o -name "$name-oom-*" -o -name "$name-leak-*" \) | wc -l)
    slow=$(find "$dir/artifacts" -maxdepth 1 \( -name "$name-timeout-*" -o -name "$name-slow-unit-*" \) | wc -l)
    printf '%-14s %12s %8s %10s %10s %8s %6s %s\n' "$name" "${runs:-?}" "$(field exec/s "$last")" \
        "$(field cov "$first")" "$(field cov "$last")" "$(field time "$last")" "$finds" "$slow"
done
