#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and builds examples/consumer against it with
# the CMake package (shared and static) and with pkg-config; each program must run. The consumer
# also compiles with the installed include directory alone (<Quillmor.h> reads no ACE header),
# the transport's internal headers are not installed, and <QuillmorNative.h> compiles with the
# package's flags.
set -euo pipefail
build=$1 src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null

expect() { [ "$("$@")" = Timeout ] || { echo "unexpected output from $*" >&2; exit 1; }; }

for static in OFF ON; do
    cmake -S "$src/examples/consumer" -B "$work/cmake-$static" -G Ninja \
        -DCMAKE_PREFIX_PATH="$work/prefix" -DUSE_STATIC=$static >/dev/null
    cmake --build "$work/cmake-$static" >/dev/null
    LD_LIBRARY_PATH="$work/prefix/lib" expect "$work/cmake-$static/consumer"
done

libdir=$(ls -d "$work"/prefix/lib*/pkgconfig | head -1)
export PKG_CONFIG_PATH="$libdir"
c++ -o "$work/pc-consumer" "$src/examples/consumer/main.cpp" $(pkg-config --cflags --libs quillmor)
LD_LIBRARY_PATH="$(dirname "$libdir")" expect "$work/pc-consumer"

include="$work/prefix/include"
c++ -std=c++17 -I"$include" -M -MT x "$src/examples/consumer/main.cpp" >"$work/deps"
if grep -q '/ace/' "$work/deps"; then
    echo "<Quillmor.h> reads ACE headers:" >&2
    grep -o '[^ ]*/ace/[^ ]*' "$work/deps" | head -5 >&2
    exit 1
fi
if [ -e "$include/ZerER/CTriSockSsl.h" ]; then
    echo "internal header ZerER/CTriSockSsl.h is installed" >&2
    exit 1
fi
echo '#include <QuillmorNative.h>' >"$work/native.cpp"
c++ -std=c++17 -fsyntax-only $(pkg-config --cflags quillmor) "$work/native.cpp"
echo "consumer builds with the CMake package and with pkg-config"
