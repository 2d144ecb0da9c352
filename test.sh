#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds with sanitizers and warnings as
# errors, runs every test, then fuzzes each parser for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/setup.sh
korvo_install_packages

jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"
(cd build/asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_targets
scripts/fuzz.sh "${KORVO_FUZZ_SECONDS:-60}"
