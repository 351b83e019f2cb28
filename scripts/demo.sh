#!/usr/bin/env bash
# Sets up the machine, builds the library and its tools, and runs the demo: qmsim, the
# simulator, on a free loopback address inside qmcli's own process, and the client walking
# through what the library offers. Extra arguments go to qmcli (for example --json).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build build --target qmcli qmsim >&2
exec build/tools/qmcli/qmcli "$@" demo
