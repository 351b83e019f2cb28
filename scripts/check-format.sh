#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ source differs from the root .clang-format style.
# `clang-format -i FILE` formats one.
set -euo pipefail
cd "$(dirname "$0")/.."

report=$(git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run 2>&1 | \
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: .*\[-Wclang-format-violations\]$/\1/p' | sort -u)
if [ -n "$report" ]; then
    echo "not formatted with .clang-format (clang-format -i FILE):" >&2
    printf '  %s\n' $report >&2
    exit 1
fi
