#!/usr/bin/env bash
# Sets the program up on a Debian 12 machine: installs the distribution packages it builds with,
# builds it, and then either starts it ("run [FLAGS] [BOOK]": the viewer alone is built, and the
# packages are installed only when some are missing), runs the whole test suite ("test": the
# format check of every C++ file, the normal build, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target), or makes the Debian package
# ("package [COMPILER...]": a Release build of the program alone with each compiler named, g++
# when none is, and `cpack -G DEB` of each, checked, lintian included). The test and package
# builds treat warnings as errors. Works as root or as a user who may use sudo. Any failure stops
# it.
set -euo pipefail

mode=${1:-run}
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# VIVERUZI_JOBS limits the parallel jobs of builds and tests on a shared machine.
jobs=${VIVERUZI_JOBS:-$(nproc)}

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

mapfile -t packages < <(grep -v '^#' "$top/tools/debian-packages.txt")

install_packages() {
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${packages[@]}"
}

# A machine that has every package needs neither apt-get nor root to start the program.
install_missing_packages() {
    local installed package absent=()
    # dpkg-query fails for a package it has never heard of; such a package is missing all the same.
    installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
    for package in "${packages[@]}"; do
        grep -Fqx "$package installed" <<<"$installed" || absent+=("$package")
    done
    if [ "${#absent[@]}" -gt 0 ]; then
        echo "packages missing: ${absent[*]}"
        install_packages
    fi
}

build() { # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S "$top" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
}

check_format() { # every C++ file of the project as clang-format (.clang-format) writes it
    find "$top"/app "$top"/book "$top"/scene "$top"/input "$top"/platform "$top"/tools "$top"/tests \
        "$top"/bench "$top"/fuzz -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run -Werror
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
        -DVIVERUZI_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIVERUZI_WERROR=ON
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

# What the package must hold, beside the sample collection.
package_files=(
    usr/bin/viveruzi usr/bin/trvx usr/bin/xinfo
    usr/share/viveruzi/Lumishade.fx usr/share/viveruzi/media/Lobby/lobbycube.dds
    usr/share/applications/viveruzi.desktop usr/share/mime/packages/viveruzi.xml
    usr/share/thumbnailers/viveruzi.thumbnailer
    usr/share/metainfo/com.harwend.viveruzi.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/viveruzi.svg
    usr/share/man/man1/viveruzi.1.gz usr/share/man/man1/trvx.1.gz usr/share/man/man1/xinfo.1.gz
    usr/share/doc/viveruzi/copyright usr/share/doc/viveruzi/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
    package_files+=("usr/share/icons/hicolor/${size}x${size}/apps/viveruzi.png")
done

lint_package() { # lint_package DEB: lintian finds no error and no warning in it
    local deb=$1 status=0
    if [ "$(id -u)" -ne 0 ]; then
        lintian --fail-on error,warning "$deb" || status=$?
    else
        # Lintian warns against being run as root, so root hands a copy of the package to nobody.
        local lint
        lint=$(mktemp -d)
        cp "$deb" "$lint"/
        chown -R nobody "$lint"
        runuser -u nobody -- env HOME="$lint" TMPDIR="$lint" \
            lintian --fail-on error,warning "$lint/$(basename "$deb")" || status=$?
        rm -rf "$lint"
    fi
    # A clean package gets no word from lintian; the log says that it was checked.
    if [ "$status" -eq 0 ]; then echo "lintian: no error and no warning in $(basename "$deb")"; fi
    return "$status"
}

check_package() { # check_package DEB: the files, the dependencies, the desktop files, a first start
    local deb=$1 unpacked missing=0
    unpacked=$(mktemp -d)
    dpkg-deb -x "$deb" "$unpacked"
    for file in "${package_files[@]}"; do
        if [ ! -f "$unpacked/$file" ]; then
            echo "package: $file is missing from $deb" >&2
            missing=1
        fi
    done
    if ! dpkg-deb -f "$deb" Depends | grep -q libsdl2; then
        echo "package: $deb depends on no SDL library; were its dependencies computed?" >&2
        missing=1
    fi
    if [ "$missing" -eq 0 ]; then
        desktop-file-validate "$unpacked/usr/share/applications/viveruzi.desktop"
        appstreamcli validate --no-net "$unpacked/usr/share/metainfo/com.harwend.viveruzi.metainfo.xml"
        # The unpacked program finds its data beside it as the installed one does in /usr/share,
        # and its first start installs the sample collection into a fresh documents folder.
        local home
        home=$(mktemp -d)
        HOME="$home" XDG_DOCUMENTS_DIR="$home/Documents" SDL_VIDEODRIVER=offscreen \
            "$unpacked/usr/bin/viveruzi" -quitafterframe:2 -noerrormsgboxes
        local folder="$home/Documents/Harwend/Tavrin 3D Viveruzi"
        local chains
        chains=$("$unpacked/usr/bin/trvx" dump "$folder/tavrin.trvx" | grep -c '^chain ' || true)
        if [ ! -f "$folder/Lobby/lobbycube.dds" ] || [ "$chains" != 3 ]; then
            echo "package: the first start of the packaged program set up no sample collection" >&2
            missing=1
        fi
        rm -rf "$home"
    fi
    rm -rf "$unpacked"
    return "$missing"
}

make_package() { # make_package COMPILER: a Release build of the program alone and its package
    local cxx=$1 cc
    case "$cxx" in
    clang++*) cc=${cxx/clang++/clang} ;;
    g++*) cc=${cxx/g++/gcc} ;;
    *) cc=cc ;;
    esac
    local dir="$top/build-release-$cc"
    build "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DBUILD_TESTING=OFF -DVIVERUZI_BENCH=OFF -DVIVERUZI_WERROR=ON
    rm -f "$dir"/viveruzi_*.deb
    (cd "$dir" && cpack -G DEB)
    local deb
    deb=$(ls "$dir"/viveruzi_*.deb)
    check_package "$deb"
    lint_package "$deb"
    echo "package ($cxx): $deb"
}

case "$mode" in
run)
    shift
    install_missing_packages
    # The viewer, with the scene effect beside it, and the sample collection its first start
    # copies; with the tests and benchmarks the build takes more than twice as long.
    cmake -S "$top" -B "$top/build" -G Ninja
    cmake --build "$top/build" -j "$jobs" --target viveruzi sample_media
    exec "$top/build/app/viveruzi" "$@"
    ;;
test)
    install_packages
    check_format
    build "$top/build" -DVIVERUZI_WERROR=ON
    run_tests "$top/build"
    # Up to GCC 13 the sanitizer runtime's __tls_get_addr hook takes a block of dynamic TLS whose
    # address happens to sit 16 bytes past a page boundary for one with a pre-2.25 glibc header,
    # and reads the words before it as a range; the leak check at exit then dies scanning that
    # range ("Tracer caught signal 11"). Without the hook the blocks are still reached, through
    # each thread's static TLS.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
    export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    build "$top/build-asan" -DVIVERUZI_SANITIZE=ON -DVIVERUZI_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DVIVERUZI_WERROR=ON
    run_tests "$top/build-asan"
    run_fuzzers
    echo "tests: $passed passed, $failed failed"
    ;;
package)
    shift
    install_packages
    for compiler in "${@:-g++}"; do
        make_package "$compiler"
    done
    ;;
*)
    echo "usage: $0 run [FLAGS] [BOOK] | test | package [COMPILER...]" >&2
    exit 2
    ;;
esac
