#!/usr/bin/env bash
# Release build of the benchmarks, then: the benchmark program, and the whole batch run
# `korvo FILE -b` on a generated 20 MB unit with its wall time and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
korvo_install_packages
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)"
build/release/bench/korvo_bench "$@"
src=$(mktemp -d)/Generated.pas
build/release/bench/korvo_gensource "$src" 20
size=$(stat -c %s "$src")
/usr/bin/time -f "korvo -b: %e s wall, %M KB peak" build/release/src/app/korvo "$src" -b
echo "source: $((size / 1024)) KB"
rm -f "$src"
