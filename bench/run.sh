#!/usr/bin/env bash
# Release build of the benchmarks, then: the benchmark programs (core, and the window on the
# offscreen platform), the whole batch run `korvo FILE -b` on generated 20 MB Pascal and C
# sources beside `wc -w` of each, `korvo-cli export` of a view about 150,000 pixels tall to
# PNG and to BMP, and `korvo-cli export --all` of a unit of 90 views on all cores and on two,
# each with its wall time and peak memory, and the resident memory of the viewer's window
# with no source.
# KORVO_BEFORE_CLI=PATH also times that korvo-cli (an earlier build) on the 90 views and
# checks that both wrote the same pixels.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh
korvo_install_packages
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)"
build/release/bench/korvo_bench "$@"
QT_QPA_PLATFORM=offscreen build/release/bench/korvo_bench_window "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The batch run on each language's generated 20 MB source, beside `wc -w` of the same file in
# the same run: the reading floor that the batch run is measured against.
for lang in pas c; do
  src=$work/Generated.$lang
  build/release/bench/korvo_gensource $([ $lang = c ] && echo --c) "$src" 20
  /usr/bin/time -f "wc -w Generated.$lang: %e s wall, %M KB peak" wc -w "$src" >/dev/null
  /usr/bin/time -f "korvo Generated.$lang -b: %e s wall, %M KB peak" \
    build/release/src/app/korvo "$src" -b
  echo "source Generated.$lang: $(($(stat -c %s "$src") / 1024)) KB"
done
tall=$work/Tall.pas
build/release/bench/korvo_gensource --tall 428 "$tall"
for format in png bmp; do
  /usr/bin/time -f "korvo-cli export --format $format: %e s wall, %M KB peak" \
    build/release/src/cli/korvo-cli export --format "$format" -o "$work" "$tall" >/dev/null
done
# A picture's size from its PNG header: width and height, big-endian, at bytes 16 to 23.
png_size() {
  od -An -tu1 -j16 -N8 "$1" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4,
                 $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}
read -r w h < <(png_size "$work/Tall.pas_0_1_main.png")
echo "picture: $w x $h pixels; PNG $(($(stat -c %s "$work/Tall.pas_0_1_main.png") / 1024)) KB," \
  "BMP $(($(stat -c %s "$work/Tall.pas_0_1_main.bmp") / 1024)) KB"
views=$work/Views.pas
build/release/bench/korvo_gensource --procs 88 "$views"
all_views() {  # LABEL KORVO-CLI [PREFIX...]: export --all of the 90 views to $work/LABEL
  local label=$1 cli=$2
  shift 2
  rm -rf "${work:?}/$label"
  "$@" /usr/bin/time -f "korvo-cli export --all ($label): %e s wall, %M KB peak" \
    "$cli" export --all -o "$work/$label" "$views" >/dev/null
}
cli=build/release/src/cli/korvo-cli
all_views "all cores" "$cli"
all_views "2 cores" "$cli" taskset -c 0,1
pictures=0 pixels=0
for f in "$work/all cores"/*.png; do
  read -r w h < <(png_size "$f")
  pictures=$((pictures + 1)) pixels=$((pixels + w * h))
done
echo "views: $pictures pictures, $((pixels / 1000000)) megapixels"
if [ -n "${KORVO_BEFORE_CLI:-}" ]; then
  all_views "before, all cores" "$KORVO_BEFORE_CLI"
  all_views "before, 2 cores" "$KORVO_BEFORE_CLI" taskset -c 0,1
  build/release/bench/korvo_samepixels "$work/before, all cores" "$work/all cores"
fi

# The window with no source, in an X server of its own, after it has settled.
XDG_DATA_HOME="$work" XDG_CONFIG_HOME="$work" xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  bash -c 'build/release/src/app/korvo & pid=$!; sleep 3
           echo "korvo window, no source: $(grep VmRSS /proc/$pid/status | tr -s " ")"
           kill $pid; wait $pid 2>/dev/null || true'
