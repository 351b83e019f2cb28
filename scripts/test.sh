#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the plain build first, then the
# suites again under AddressSanitizer+UndefinedBehaviorSanitizer and under ThreadSanitizer, then
# each fuzz target for a bounded time from its seed corpus.
# QM_SANITIZERS=0 skips the sanitizer runs, QM_FUZZ_SECONDS=0 the fuzzing (default 30 s a target).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir"
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
}

run_suite build
if [ "${QM_SANITIZERS:-1}" != 0 ]; then
    run_suite build-asan -DQM_SANITIZE=address -DQM_BUILD_BENCH=OFF -DQM_TEST_TIMEOUT_SCALE=3
    TSAN_OPTIONS="${TSAN_OPTIONS:-} suppressions=$PWD/scripts/tsan.supp" \
        run_suite build-tsan -DQM_SANITIZE=thread -DQM_BUILD_BENCH=OFF -DQM_TEST_TIMEOUT_SCALE=4
fi

# Fuzz target fuzz/<Name>Fuzz.cpp starts from fuzz/corpus/<Name>; what it finds goes to a scratch
# corpus, so the seeds stay as committed.
run_fuzz() {
    local seconds=$1 dir=build-fuzz targets=() src name
    for src in fuzz/*Fuzz.cpp; do targets+=("fuzz_$(basename "$src" .cpp)"); done
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQM_BUILD_FUZZ=ON -DQM_BUILD_TESTS=OFF -DQM_BUILD_BENCH=OFF -DQM_BUILD_TOOLS=OFF >/dev/null
    cmake --build "$dir" --target "${targets[@]}"
    for src in fuzz/*Fuzz.cpp; do
        name=$(basename "$src" .cpp)
        local scratch log
        scratch=$(mktemp -d) log=$(mktemp)
        if ! "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
            "$scratch" "fuzz/corpus/${name%Fuzz}" >"$log" 2>&1; then
            tail -n 40 "$log"
            echo "fuzz target $name failed" >&2
            exit 1
        fi
        echo "fuzz target $name: $(grep -o 'Done [0-9]* runs' "$log" | tail -n 1), no findings"
        rm -rf "$scratch" "$log"
    done
}

if [ "${QM_FUZZ_SECONDS:-30}" != 0 ]; then
    run_fuzz "${QM_FUZZ_SECONDS:-30}"
fi
