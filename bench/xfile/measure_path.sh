#!/bin/sh
# measure_path.sh NAME [RUNS]: what one of the loader's special paths gains today. The commit checked
# out (HEAD) is built twice in a clone of its own: as it is, and with the path taken out by
# bench/xfile/paths/NAME.patch (whose "Measures:" line says which benchmark shows it). For the
# loader's paths both builds must give the same meshes of the sample collection and the benchmark's
# grids (xmesh_fingerprint); then each loads the grids in fresh processes, in turn, pinned to the
# processors in $CPUS (default 12-13, as other work may share the machine), and callgrind counts the
# instructions of one load of each. A patch that no longer applies, a build that fails or meshes
# that differ stop it with an error. The clone and its build stay in $VIVERUZI_PATHS_DIR (default
# build-paths in the repository), so that a second measurement rebuilds only what a patch changes.
set -eu

if [ $# -lt 1 ]; then
    echo "usage: $0 NAME [RUNS]   (NAME: one of bench/xfile/paths/*.patch, without .patch)" >&2
    exit 2
fi
name=$1
runs=${2:-11}
cpus=${CPUS:-12-13}
repo=$(git rev-parse --show-toplevel)
patch=$repo/bench/xfile/paths/$name.patch
[ -f "$patch" ] || { echo "no patch $patch" >&2; exit 2; }
work=${VIVERUZI_PATHS_DIR:-$repo/build-paths}
measures=$(sed -n 's/^Measures: *//p' "$patch" | head -n 1)
bench=${measures%% *}
loader=${measures#"$bench"}
loader=$(echo "$loader" | tr -d ' ')

mkdir -p "$work"
commit=$(git -C "$repo" rev-parse HEAD)
if [ ! -d "$work/src/.git" ]; then
    git clone -q --shared --no-checkout "$repo" "$work/src"
fi
git -C "$work/src" fetch -q "$repo" "$commit"
git -C "$work/src" checkout -q --force --detach "$commit"
git -C "$work/src" clean -fdq
git -C "$work/src" apply --check "$patch" || { echo "$name.patch no longer applies to $commit" >&2; exit 1; }

cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DVIVERUZI_BENCH=ON >"$work/configure.log"
case $bench in
xfile) targets="xfile_bench xmesh_fingerprint sample_media" ;;
scene) targets="scene_bench" ;;
*) echo "$name.patch measures an unknown benchmark '$bench'" >&2; exit 2 ;;
esac

# Builds the targets and keeps what is run in $work/$1.
build_into() {
    # shellcheck disable=SC2086 # the targets are words
    cmake --build "$work/build" -j "${JOBS:-4}" --target $targets >"$work/build.log" ||
        { tail -n 30 "$work/build.log" >&2; exit 1; }
    rm -rf "${work:?}/$1"
    mkdir -p "$work/$1"
    if [ "$bench" = xfile ]; then
        cp "$work/build/bench/xfile/xfile_bench" "$work/build/bench/xfile/xmesh_fingerprint" "$work/$1/"
    else
        cp "$work/build/bench/scene/scene_bench" "$work/build/bench/scene/Lumishade.fx" "$work/$1/"
    fi
}
echo "building $commit as it is, then without the path ($name)"
build_into with
git -C "$work/src" apply "$patch"
build_into without
git -C "$work/src" checkout -q --force --detach "$commit"

if [ "$bench" = scene ]; then
    for build in with without with without; do
        echo "$build:"
        SDL_VIDEODRIVER=offscreen taskset -c "$cpus" "$work/$build/scene_bench" \
            --benchmark_filter=ReloadChain --benchmark_repetitions="$runs" \
            --benchmark_report_aggregates_only=true | grep -E '_median|_cv'
    done
    exit 0
fi

rm -rf "$work/grid"
mkdir -p "$work/grid"
"$work/with/xfile_bench" --write "$work/grid"
files=$(find "$work/build/media" "$work/grid" -name '*.x' | sort)
# shellcheck disable=SC2086 # the file names have no spaces
"$work/with/xmesh_fingerprint" $files >"$work/with/fingerprint.txt"
# shellcheck disable=SC2086
"$work/without/xmesh_fingerprint" $files >"$work/without/fingerprint.txt"
if ! cmp -s "$work/with/fingerprint.txt" "$work/without/fingerprint.txt"; then
    diff "$work/with/fingerprint.txt" "$work/without/fingerprint.txt" >&2 || true
    echo "the meshes differ without the path: $name.patch changes what is loaded" >&2
    exit 1
fi
echo "the same meshes with and without the path ($(wc -l <"$work/with/fingerprint.txt") files)"

taskset -c "$cpus" "$work/with/xfile_bench" --against "$work/without/xfile_bench" --runs "$runs" \
    --loader "${loader:-ours}"

echo
echo "instructions of one load (callgrind), with the path and without it:"
for file in "$work"/grid/*.x; do
    for build in with without; do
        count=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$work/$build/xfile_bench" \
            --load "${loader:-ours}" "$file" 2>&1 | sed -n 's/.*Collected : *//p')
        printf '  %-16s %-8s %15s\n' "$(basename "$file")" "$build" "$count"
    done
done
rm -rf "$work/grid"
