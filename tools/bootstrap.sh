#!/usr/bin/env bash
# Sets the program up on a Debian 12 machine: installs the distribution packages it builds with,
# builds it, and then either starts it ("run") or runs the whole test suite ("test": the normal
# build, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run
# of every fuzz target). Works as root or as a user who may use sudo. Any failure stops it.
set -euo pipefail

mode=${1:-run}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    mapfile -t packages < <(grep -v '^#' "$top/tools/debian-packages.txt")
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}"
}

build() { # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S "$top" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
}

passed=0
failed=0
run_tests() { # run_tests DIR: runs the suite and adds its counts to the totals
    local log
    log=$(mktemp)
    local status=0
    ctest --test-dir "$1" --output-on-failure -j "$jobs" --timeout 600 | tee "$log" || status=$?
    local summary total bad
    summary=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    rm -f "$log"
    bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
    passed=$((passed + ${total:-0} - ${bad:-0}))
    failed=$((failed + ${bad:-0}))
    return "$status"
}

run_fuzzers() {
    local dir="$top/build-fuzz"
    build "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVIVERUZI_FUZZ=ON \
        -DVIVERUZI_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
    local seconds=${VIVERUZI_FUZZ_SECONDS:-60}
    for fuzzer in "$dir"/fuzz/fuzz_*; do
        [ -x "$fuzzer" ] || continue
        local name corpus
        name=$(basename "$fuzzer")
        corpus="$top/fuzz/corpus/${name#fuzz_}"
        local work
        work=$(mktemp -d)
        echo "== fuzzing $name for ${seconds}s"
        if [ -d "$corpus" ]; then cp -r "$corpus"/. "$work"/; fi
        # A crash leaves its input in build-fuzz/artifacts, to be turned into a test.
        mkdir -p "$dir/artifacts"
        "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
            -artifact_prefix="$dir/artifacts/$name-" "$work" 2>&1 | tail -n 5
        rm -rf "$work"
    done
}

case "$mode" in
run)
    install_packages
    build "$top/build"
    if [ -x "$top/build/app/viveruzi" ]; then
        exec "$top/build/app/viveruzi"
    fi
    # Until the viewer exists, show what the book tool makes of a fresh default book.
    book=$(mktemp -d)/tavrin.trvx
    "$top/build/tools/trvx/trvx" build-default "$book"
    exec "$top/build/tools/trvx/trvx" dump "$book"
    ;;
test)
    install_packages
    build "$top/build"
    run_tests "$top/build"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    build "$top/build-asan" -DVIVERUZI_SANITIZE=ON -DVIVERUZI_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    run_tests "$top/build-asan"
    run_fuzzers
    echo "tests: $passed passed, $failed failed"
    ;;
*)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
