#!/usr/bin/env bash
# Installs what is missing, builds, and shows FILE (default: a bundled example).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
file="$(realpath -m "${1:-$here/examples/Shapes.pas}")"
cd "$here"
. scripts/setup.sh
korvo_install_packages
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_TESTS=OFF >/dev/null
cmake --build build/run -j "$(nproc)"
"$here/build/run/src/app/korvo" "$file" -b && echo "$file: parsed"
"$here/build/run/src/cli/korvo-cli" tree "$file"
