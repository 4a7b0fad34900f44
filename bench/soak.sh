#!/bin/bash
# A long headless run through the bundled story, again and again (clicks
# dismiss the lines, pick the choices in turn and start the game from the
# title): the steps a second and the resident memory near its start and
# near its end, which should match when nothing grows with the scenes
# played, and the peak resident memory of the whole run.
#
#   bench/soak.sh [BUILD_DIR] [STEPS] [WINDOW_SECONDS]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
steps=${2:-100000}
window=${3:-10}
[[ -x $build/lirae ]] || { echo "no $build/lirae: build first" >&2; exit 2; }
work=$(mktemp -d)
pid=""
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Escape cuts the opening; then a click every three steps, alternating
# between the choice boxes and the title's first item.
{
  echo "2 key escape"
  ys=(125 190 255)
  for ((s = 620, k = 0; s < steps; s += 6, k++)); do
    echo "$s click 290 ${ys[k % 3]}"
    echo "$((s + 3)) click 550 300"
  done
} >"$work/input.txt"

trace=$work/trace.jsonl
"$build/lirae" --headless --fps 0 --frames "$steps" --game "$here/demo" --input "$work/input.txt" \
  --trace "$trace" >"$work/log" 2>&1 &
pid=$!

# One sample a second: the time, the step, the resident KB, the CPU time
# so far in clock ticks and the peak resident KB so far.
start=$(date +%s.%N)
while kill -0 "$pid" 2>/dev/null; do
  step=$({ tail -n 1 "$trace" 2>/dev/null || true; } | sed -n 's/^{"step":\([0-9]*\).*/\1/p')
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || true)
  peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  [[ -n $step && -n $rss && -n $ticks && -n $peak ]] && echo "$(date +%s.%N) $step $rss $ticks $peak"
  sleep 1
done >"$work/samples"
wait "$pid" || { echo "the run failed:" >&2; cat "$work/log" >&2; exit 1; }
pid=""
grep -q '"state":31' "$trace" || { echo "the game was never played" >&2; exit 1; }
echo "scenes played: $(sed -n 's/.*"scene":"\([^"]*\)".*/\1/p' "$trace" | uniq | wc -l)"

# Windows past the opening (step 1000) at the start, and the last one; the
# CPU time a step is less disturbed by other work on the machine than the
# steps a second.
awk -v t0="$start" -v w="$window" -v hz="$(getconf CLK_TCK)" '
  { t[NR] = $1 - t0; s[NR] = $2; m[NR] = $3; c[NR] = $4; if ($5 > peak) peak = $5 }
  function report(from, to) {
    printf "steps %d..%d: %.0f steps/s, %.3f ms of CPU a step, %.1f MB resident\n", s[from], s[to],
      (s[to] - s[from]) / (t[to] - t[from]), 1000 * (c[to] - c[from]) / hz / (s[to] - s[from]), m[to] / 1024
    return (c[to] - c[from]) / (s[to] - s[from])
  }
  END {
    printf "peak resident: %.1f MB\n", peak / 1024
    for (a = 1; a <= NR && s[a] < 1000; a++) {}
    for (b = a; b <= NR && t[b] - t[a] < w; b++) {}
    for (e = NR; e > 1 && t[NR] - t[e] < w; e--) {}
    if (b > NR || e <= b) { print "run too short for two windows of " w " s" > "/dev/stderr"; exit 1 }
    first = report(a, b)
    last = report(e, NR)
    printf "CPU a step, end / start: %.2f\n", last / first
  }' "$work/samples"
