#!/usr/bin/env bash
# Runs the benchmarks of Tavix side by side with coreutils and prints one table.
#
#   bash bench/run.sh BUILD_DIR        (what `make bench` runs, with BUILD_DIR = build-bench)
#
# The data is generated once into bench-data/ (or $TAVIX_BENCH_DATA) and reused by later runs.
# Each run copies it onto a tmpfs made for the run that stands for drive c:, with a second tmpfs
# as drive d: for the move across file systems, so that both sides work on the same memory-backed
# files and the disk's noise stays out of the figures. Where mounting is not allowed the data is
# used where it lies, and the table says so.
#
# TAVIX_BENCH_RUNS sets the timed runs of each side (at least 5; 7 by default),
# TAVIX_BENCH_ONLY keeps only the works whose name contains it, and TAVIX_BENCH_NO_MOUNT=1 uses
# the data where it lies even where mounting is allowed.
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$build" && pwd)
bench="$build/bin/tavix-bench"
window="$build/bin/tavix-window-bench"
data=${TAVIX_BENCH_DATA:-$repo/bench-data}
runs=${TAVIX_BENCH_RUNS:-7}
only=${TAVIX_BENCH_ONLY:-}
folders=(flat tree sub5000 files2000 big chain200 sub50000)

[ -x "$bench" ] || { echo "bench/run.sh: $bench is not built" >&2; exit 1; }

echo "Generating the benchmark data in $data (once; later runs reuse it)..." >&2
"$bench" gen "$data"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavix-bench.XXXXXX")
mounted=()
leftovers=()
cleanup() {
    local m
    for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || true; done
    rm -rf "$work" "${leftovers[@]}"
}
trap cleanup EXIT

mkdir -p "$work/c" "$work/d"
cross_note=""
if [ "${TAVIX_BENCH_NO_MOUNT:-0}" != 1 ] &&
    mount -t tmpfs -o size=9g,mode=0755 tavix-bench-c "$work/c" 2>/dev/null &&
    mounted+=("$work/c") &&
    mount -t tmpfs -o size=3g,mode=0755 tavix-bench-d "$work/d" 2>/dev/null &&
    mounted+=("$work/d"); then
    c="$work/c"
    d="$work/d"
    echo "Copying the data onto the run's tmpfs..." >&2
    for f in "${folders[@]}"; do cp -a "$data/$f" "$c/"; done
else
    # No mounting here: c: is the data folder itself, d: a folder on another file system when
    # there is one (/dev/shm is usually a tmpfs).
    for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || true; done
    mounted=()
    c="$data"
    d="$work/d"
    leftovers+=("$c/out" "$c/work" "$c/WINDOWS")
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
        d=$(mktemp -d /dev/shm/tavix-bench-d.XXXXXX)
        leftovers+=("$d")
    fi
    if [ "$(stat -c %d "$c")" = "$(stat -c %d "$d")" ]; then
        cross_note="mounting not allowed: c: and d: are one file system, so this move is a rename"
    else
        cross_note="mounting not allowed: moved from $(stat -f -c %T "$c") to $(stat -f -c %T "$d")"
    fi
fi

# The folder of a million files is made where the run lists it: quicker than a copy of it.
echo "Making the 1,000,000-file folder on c: (where mounting is not allowed, once)..." >&2
"$bench" gen-million "$c"

# The reflink rows: an XFS image with reflinks, loop-mounted on the run's tmpfs, holding one
# small file. Where that cannot be made, the rows say why.
reflink_args=()
make_reflink_drive() {
    command -v mkfs.xfs >/dev/null || { reflink_args=(--reflink-note "not measured: mkfs.xfs is missing (xfsprogs)"); return; }
    local image="$work/xfs.img" dir="$work/x"
    # In memory where there is room for it, as the other drives are.
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
        image=$(mktemp /dev/shm/tavix-bench-xfs.XXXXXX)
        leftovers+=("$image")
    fi
    truncate -s 512M "$image" && mkfs.xfs -q -m reflink=1 "$image" 2>/dev/null ||
        { reflink_args=(--reflink-note "not measured: mkfs.xfs could not make the image"); return; }
    mkdir -p "$dir"
    if [ "${TAVIX_BENCH_NO_MOUNT:-0}" = 1 ] || ! mount -o loop "$image" "$dir" 2>/dev/null; then
        reflink_args=(--reflink-note "not measured: loop mounts are refused here")
        return
    fi
    mounted=("$dir" "${mounted[@]}")
    mkdir -p "$dir/one"
    printf 'abc' >"$dir/one/small.txt"
    reflink_args=(--reflink "$dir")
}
make_reflink_drive

window_args=()
if [ ! -x "$window" ]; then
    window_args=(--window-note "not measured: the window program is not built")
elif ! command -v xvfb-run >/dev/null; then
    window_args=(--window-note "not measured: xvfb-run is missing")
elif ! xvfb-run -a -s "-screen 0 1280x800x24" true >/dev/null 2>&1; then
    window_args=(--window-note "not measured: the virtual X server does not start")
else
    window_args=(--window "$window")
fi

suite=("$bench" suite -c "$c" -d "$d" --runs "$runs" --cross-note "$cross_note" --only "$only"
       "${reflink_args[@]}" "${window_args[@]}")
results="$build/bench-results.md"
status=0
if [ "${window_args[0]}" = "--window" ]; then
    xvfb-run -a -s "-screen 0 1280x800x24" "${suite[@]}" >"$results" || status=$?
else
    "${suite[@]}" >"$results" || status=$?
fi
cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
where="both drives on tmpfs"
[ ${#mounted[@]} -ge 2 ] || where="the data where it lies ($(stat -f -c %T "$c")), d: on $(stat -f -c %T "$d")"
echo
echo "Tavix against coreutils, medians of $runs runs each (kept in $results)."
echo "Linux $(uname -r), ${cpu:-unknown CPU} ($(nproc) cores), $(cp --version | head -1), $where."
echo
cat "$results"
exit "$status"
