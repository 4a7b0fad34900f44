#!/bin/bash
# What a long history of seen lines costs at start-up on the real host in
# a virtual X server: the time from starting the process to its first
# frame reaching the window, and the peak resident memory of a short run,
# with no seen lines and with LINES of them (700 000 by default, about
# 15 MB: 500 scenes of 1400 lines) in the player's seen.txt.
#
#   bench/seen_lines.sh [BUILD_DIR] [LINES] [RUNS]
#
# Needs Xvfb and xdotool (installed when missing and run as root).
set -euo pipefail
source "$(dirname "$0")/xvfb_game.sh"

build=${1:-$bench_root/build}
lines=${2:-700000}
runs=${3:-7}
lirae=$build/lirae
[[ -x $lirae ]] || { echo "no $lirae: build first" >&2; exit 2; }
bench_need_tools
bench_start_xvfb

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
data=$bench_work/data
game=$bench_root/demo

# The game's folder under the data directory, made by a first run.
"$lirae" --headless --game "$game" --data-dir "$data" --frames 1 >/dev/null 2>&1
folder=$(find "$data" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[[ -n $folder ]] || { echo "no game folder under $data" >&2; exit 1; }

# SEEN_FILE_LINES: the first frame's time and the run's peak memory in MB.
first_frame() {
  local start
  start=$(date +%s.%N)
  LIRAE_REPORT_FIRST_FRAME=1 /usr/bin/time -f "peak %M" "$lirae" --game "$game" --data-dir "$data" --frames 2 \
    2>&1 >/dev/null | awk -v t0="$start" '
      /^lirae: first frame presented at / { first = $6 - t0 }
      /^peak / { peak = $2 / 1024 }
      END { printf "%.4f %.1f\n", first, peak }'
}

report() {
  first_frame >/dev/null  # the libraries and the file into the page cache
  for _ in $(seq "$runs"); do first_frame; done >"$bench_work/runs"
  printf '%s: first frame median %.3f s of %d runs (max %.3f), peak memory median %.1f MB\n' "$1" \
    "$(cut -d' ' -f1 "$bench_work/runs" | median)" "$runs" "$(cut -d' ' -f1 "$bench_work/runs" | sort -n | tail -n 1)" \
    "$(cut -d' ' -f2 "$bench_work/runs" | median)"
}

rm -f "$folder/seen.txt"
report "no seen lines"
awk -v n="$lines" 'BEGIN { for (i = 0; i < n; ++i) printf "scene\\scn%03d.txt %d\n", int(i / 1400), i % 1400 }' >"$folder/seen.txt"
report "$lines seen lines ($(($(stat -c %s "$folder/seen.txt") >> 20)) MB)"
