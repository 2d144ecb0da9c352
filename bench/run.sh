#!/usr/bin/env bash
# Release build of the benchmarks, then: the benchmark programs (core, and the window on the
# offscreen platform), the whole batch run `korvo FILE -b` on a generated 20 MB unit with its
# wall time and peak memory, and the resident memory of the viewer's window with no source.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
korvo_install_packages
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)"
build/release/bench/korvo_bench "$@"
QT_QPA_PLATFORM=offscreen build/release/bench/korvo_bench_window "$@"
src=$(mktemp -d)/Generated.pas
build/release/bench/korvo_gensource "$src" 20
size=$(stat -c %s "$src")
/usr/bin/time -f "korvo -b: %e s wall, %M KB peak" build/release/src/app/korvo "$src" -b
echo "source: $((size / 1024)) KB"
rm -f "$src"

# The window with no source, in an X server of its own, after it has settled.
data=$(mktemp -d)
XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$data" xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  bash -c 'build/release/src/app/korvo & pid=$!; sleep 3
           echo "korvo window, no source: $(grep VmRSS /proc/$pid/status | tr -s " ")"
           kill $pid; wait $pid 2>/dev/null || true'
rm -rf "$data"
