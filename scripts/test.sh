#!/usr/bin/env bash
# Sets up the machine, checks that every C++ source is formatted with the root .clang-format,
# builds everything and runs every test:
#  1. the plain build (GCC) with every test;
#  2. the tests again under AddressSanitizer+UndefinedBehaviorSanitizer (clang); that build also
#     holds the fuzz targets, each of which then runs for a bounded time from its seed corpus
#     (scripts/fuzz.sh);
#  3. the transport's and the interface clients' tests under ThreadSanitizer (the layers whose
#     threads meet); with QM_TSAN=1 every test (run it before landing changes to threads, actors
#     or the transport; CI runs only the two layers to stay well within its time).
# QM_SANITIZERS=0 skips 2 and 3, QM_FUZZ_SECONDS is the time per fuzz target (default 10; 0 skips
# the fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/check-format.sh

# run_suite DIR [CMAKE-OPTION...] [--target TARGET... [-- CTEST-OPTION...]]
run_suite() {
    local dir=$1; shift
    local configure=() targets=() select=()
    while [ $# -gt 0 ] && [ "$1" != --target ]; do configure+=("$1"); shift; done
    if [ $# -gt 0 ]; then
        shift
        while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
        [ $# -gt 0 ] && shift
        select=("$@")
    fi
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
    cmake --build "$dir" "${targets[@]}"
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "${select[@]}"
}

# Sanitizer builds: light optimisation, line tables, no benchmarks or header checks.
sanitized=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1"
    -DQM_BUILD_BENCH=OFF -DQM_CHECK_HEADERS=OFF)

run_suite build
if [ "${QM_SANITIZERS:-1}" != 0 ]; then
    fuzz_seconds=${QM_FUZZ_SECONDS:-10}
    fuzz=OFF
    [ "$fuzz_seconds" != 0 ] && fuzz=ON
    CC=clang CXX=clang++ run_suite build-asan -DQM_SANITIZE=address -DQM_BUILD_FUZZ=$fuzz \
        -DQM_TEST_TIMEOUT_SCALE=3 "${sanitized[@]}"
    [ "$fuzz" = ON ] && QM_FUZZ_BUILD=build-asan scripts/fuzz.sh "$fuzz_seconds"
    tsan=(build-tsan -DQM_SANITIZE=thread -DQM_TEST_TIMEOUT_SCALE=4 "${sanitized[@]}")
    export TSAN_OPTIONS="${TSAN_OPTIONS:-} suppressions=$PWD/scripts/tsan.supp"
    if [ "${QM_TSAN:-0}" != 0 ]; then
        CC=clang CXX=clang++ run_suite "${tsan[@]}"
    else
        CC=clang CXX=clang++ run_suite "${tsan[@]}" --target tests_zerer tests_interface -- -L 'zerer|interface'
    fi
fi
