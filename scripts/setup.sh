#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need, if any are missing.
# Silent when everything is present; as a non-root user prints the command to run instead.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libace-dev libace-ssl-dev libssl-dev openssl zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev libconfig++-dev
    libcli11-dev nlohmann-json3-dev libedit-dev libsqlite3-dev
    clang libclang-rt-14-dev clang-format python3 doxygen
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y -q "${missing[@]}"; then
    apt-get update -q
    apt-get install -y -q "${missing[@]}"
fi
