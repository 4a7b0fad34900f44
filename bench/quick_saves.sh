#!/bin/bash
# What a quick save (F5) and a quick load (F9) cost on a waiting line of the
# bundled game: headless, unpaced runs that press the key every few steps,
# less a run that only waits, each the median of RUNS, as milliseconds of
# CPU time (user and system) a press. The saves go to a scratch folder in
# memory where the machine has one.
#
#   bench/quick_saves.sh [BUILD_DIR] [RUNS]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-5}
[[ -x $build/lirae ]] || { echo "no $build/lirae: build first" >&2; exit 2; }
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT

presses=500
end=$((800 + 8 * presses))
to_line=$'2 key escape\n640 click 550 300\n700 click 300 300\n'
printf '%s' "$to_line" >"$work/wait.txt"
{ printf '%s' "$to_line"; for ((i = 0; i < presses; ++i)); do echo "$((800 + 8 * i)) key f5"; done; } >"$work/save.txt"
{ printf '%s' "$to_line"; echo "790 key f5"; for ((i = 0; i < presses; ++i)); do echo "$((800 + 8 * i)) key f9"; done; } \
  >"$work/load.txt"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# SCRIPT: the CPU seconds of one run.
cpu_seconds() {
  rm -rf "$work/data"
  /usr/bin/time -f "%U %S" -o "$work/time" "$build/lirae" --headless --fps 0 --frames "$end" --input "$1" \
    --data-dir "$work/data" >/dev/null 2>&1
  awk '{ print $1 + $2 }' "$work/time"
}

for name in wait save load; do
  for _ in $(seq "$runs"); do cpu_seconds "$work/$name.txt"; done | median >"$work/$name"
done
awk -v w="$(cat "$work/wait")" -v s="$(cat "$work/save")" -v l="$(cat "$work/load")" -v n="$presses" 'BEGIN {
  printf "quick save: %.2f ms a press, quick load: %.2f ms a press (%d presses each, CPU time)\n",
    1000 * (s - w) / n, 1000 * (l - w) / n, n
}'
