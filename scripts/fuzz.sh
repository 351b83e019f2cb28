#!/usr/bin/env bash
# Runs the libFuzzer targets: scripts/fuzz.sh [SECONDS] [NAME...]
# Each fuzz/<Name>Fuzz.cpp (or only those named, e.g. SdiPdu) runs SECONDS (default
# QM_FUZZ_SECONDS, else 10) from its seeds in fuzz/corpus/<Name>, which stay as committed;
# QM_FUZZ_PARALLEL of them run at a time (default: the cores, at most 4). The
# build is QM_FUZZ_BUILD (default build-fuzz, the library and the targets only, configured here
# with clang and AddressSanitizer when it does not exist yet). Per target it prints the runs
# executed and the findings; the inputs that crashed, leaked or hung stay in a scratch directory
# that it names, and it then fails. The targets' standard output (what the library prints) is
# closed; findings are reported on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${QM_FUZZ_SECONDS:-10}}
[ $# -gt 0 ] && shift
dir=${QM_FUZZ_BUILD:-build-fuzz}

if [ ! -f "$dir/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQM_SANITIZE=address -DQM_BUILD_FUZZ=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_TOOLS=OFF \
        -DQM_BUILD_EXAMPLES=OFF -DQM_BUILD_BENCH=OFF -DQM_CHECK_HEADERS=OFF \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" >/dev/null
fi

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for src in fuzz/*Fuzz.cpp; do
        name=$(basename "$src" .cpp)
        names+=("${name%Fuzz}")
    done
fi
targets=()
for name in "${names[@]}"; do
    [ -f "fuzz/${name}Fuzz.cpp" ] || { echo "no fuzz target fuzz/${name}Fuzz.cpp" >&2; exit 2; }
    targets+=("fuzz_${name}Fuzz")
done
cmake --build "$dir" --target "${targets[@]}" -j "${QM_FUZZ_JOBS:-6}"

# One target's run; its exit status and log stay in its scratch folder.
run_one() {
    local name=$1 work=$scratch/$1 status=0
    mkdir -p "$work/corpus" "$work/findings"
    "$dir/fuzz/fuzz_${name}Fuzz" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
        -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$work/findings/" \
        "$work/corpus" "fuzz/corpus/$name" >"$work/log" 2>&1 || status=$?
    echo "$status" >"$work/status"
}

# Several targets at a time (QM_FUZZ_PARALLEL, default the cores up to 4); results in order.
parallel=${QM_FUZZ_PARALLEL:-$(nproc)}
[ "$parallel" -gt 4 ] && [ -z "${QM_FUZZ_PARALLEL:-}" ] && parallel=4
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qm-fuzz.XXXXXX")
for name in "${names[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    run_one "$name" &
done
wait

failed=0
for name in "${names[@]}"; do
    work=$scratch/$name
    runs=$(grep -o 'number_of_executed_units: [0-9]*' "$work/log" | tail -n 1 | grep -o '[0-9]*$')
    findings=$(find "$work/findings" -type f | wc -l)
    if [ "$(cat "$work/status")" != 0 ] && [ "$findings" = 0 ]; then findings=1; fi
    echo "fuzz target $name: ${runs:-0} runs, $findings findings"
    if [ "$findings" != 0 ]; then
        tail -n 40 "$work/log"
        failed=1
    else
        rm -rf "$work"
    fi
done
if [ "$failed" != 0 ]; then
    echo "findings kept in $scratch" >&2
    exit 1
fi
rm -rf "$scratch"
