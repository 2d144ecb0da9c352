#!/usr/bin/env bash
# Runs inside its own X server (xvfb-run): starts the viewer on a source, waits for its
# window, records the title and geometry and a screenshot of the screen, closes the window
# with Esc and records the exit code. Usage: RealWindow.sh KORVO SOURCE OUTDIR
set -uo pipefail
korvo=$1 source=$2 out=$3
"$korvo" "$source" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
id=""
for _ in $(seq 100); do
  id=$(xdotool search --name "^Korvo 2.0.0" 2>/dev/null | head -1)
  [ -n "$id" ] && break
  sleep 0.2
done
if [ -z "$id" ]; then
  echo "no window" >"$out/error.txt"
  kill "$pid"
  exit 1
fi
sleep 1  # the first paint
xdotool getwindowname "$id" >"$out/title.txt"
xdotool getwindowgeometry --shell "$id" >"$out/geometry.txt"
xwd -root -silent | xwdtopnm >"$out/screen.ppm" 2>/dev/null
xdotool windowfocus "$id"
sleep 0.3
xdotool key Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "still running after Esc" >"$out/error.txt"
  kill "$pid"
fi
wait "$pid"
echo $? >"$out/rc.txt"
