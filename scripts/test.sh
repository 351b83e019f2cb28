#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the plain build first, then the
# suites again under AddressSanitizer+UndefinedBehaviorSanitizer and under ThreadSanitizer.
# QM_SANITIZERS=0 skips the sanitizer runs.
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
