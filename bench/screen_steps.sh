#!/bin/bash
# What a step with one of the player's screens open costs beside a step of
# the waiting line under it: headless, unpaced runs of the bundled game
# that reach its first line, then wait there or open a screen (save, load,
# backlog, settings) for STEPS steps; each run's CPU time less that of a run
# that stops at the line, the median of RUNS, as a ratio to the waiting
# line's.
#
#   bench/screen_steps.sh [BUILD_DIR] [STEPS] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
steps=${2:-3000}
runs=${3:-5}
[[ -x $build/lirae ]] || { echo "no $build/lirae: build first" >&2; exit 2; }
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '2 key escape\n640 click 550 300\n700 click 300 300\n' >"$work/wait.txt"
for key in f2 f3 pageup f1; do { cat "$work/wait.txt"; echo "800 key $key"; } >"$work/$key.txt"; done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# SCRIPT FRAMES: the median CPU seconds of its runs.
cpu_seconds() {
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%U %S" -o "$work/time" "$build/lirae" --headless --fps 0 --frames "$2" --input "$1" \
      >/dev/null 2>&1
    awk '{ print $1 + $2 }' "$work/time"
  done | median
}

start=$(cpu_seconds "$work/wait.txt" 800)
waiting=$(cpu_seconds "$work/wait.txt" $((800 + steps)))
awk -v s="$start" -v w="$waiting" -v n="$steps" 'BEGIN { printf "waiting line: %.3f ms a step\n", 1000 * (w - s) / n }'
for screen in save:f2 load:f3 backlog:pageup settings:f1; do
  open=$(cpu_seconds "$work/${screen#*:}.txt" $((800 + steps)))
  awk -v name="${screen%%:*}" -v s="$start" -v w="$waiting" -v o="$open" -v n="$steps" 'BEGIN {
    printf "%s screen: %.3f ms a step, %.2f waiting-line steps\n", name, 1000 * (o - s) / n, (o - s) / (w - s)
  }'
done
