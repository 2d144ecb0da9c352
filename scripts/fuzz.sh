#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for the given seconds, side by side, each on a
# copy of its seed corpus; fails when any of them finds a crash, a leak or a hang.
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
names=()
for target in build/fuzz/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$work/$name"
  cp -r fuzz/corpus/"${name#fuzz_}"/. "$work/$name"/ 2>/dev/null || true
  cp examples/* "$work/$name"/ 2>/dev/null || true
  "$target" "$work/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/$name-" -print_final_stats=0 >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]}: no finding in ${seconds} s ($(grep -c . "$work/${names[$i]}.log") log lines)"
  else
    echo "fuzz: ${names[$i]}: FINDING"
    tail -n 60 "$work/${names[$i]}.log"
    mkdir -p build/fuzz-findings
    cp "$work/${names[$i]}"-* build/fuzz-findings/ 2>/dev/null
    echo "fuzz: the input is kept in build/fuzz-findings/"
    failed=1
  fi
done
[ ${#pids[@]} -gt 0 ] || { echo "fuzz: no targets built"; exit 1; }
exit $failed
