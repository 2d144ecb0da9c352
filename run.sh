#!/usr/bin/env bash
# Installs what is missing, builds, checks FILE (default: a bundled example) in the batch
# mode and shows its structograms: with a display the viewer starts on it; without one the
# views are rendered to out/ as PNG files.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
file="$(realpath -m "${1:-$here/examples/Shapes.pas}")"
cd "$here"
. scripts/setup.sh
korvo_install_packages
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_TESTS=OFF >/dev/null
cmake --build build/run -j "$(nproc)"
rc=0
"$here/build/run/src/app/korvo" "$file" -b || rc=$?
if [ "$rc" -ne 0 ]; then
  echo "$file: the batch check failed (exit code $rc)" >&2
  exit "$rc"
fi
echo "$file: parsed"

render_to_out() {
  mkdir -p "$here/out"
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
    "$here/build/run/src/cli/korvo-cli" export --all --format png -o "$here/out" "$file"
  echo "The structograms of $(basename "$file") are in $here/out/"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: rendering the views to pictures instead of starting the viewer."
  render_to_out
else
  exec "$here/build/run/src/app/korvo" "$file"
fi
