#!/bin/bash
# What the player's screens cost on the real host in a virtual X server,
# beside the waiting line under them: the process's CPU time over a while
# on the waiting line, then with each screen open in turn (save, load,
# backlog, settings), closed again with Escape in between.
#
#   bench/player_screens.sh [BUILD_DIR] [SECONDS]
#
# The player's files go to a scratch folder. Needs Xvfb and xdotool
# (installed when missing and run as root).
set -euo pipefail
source "$(dirname "$0")/xvfb_game.sh"

build=${1:-$bench_root/build}
seconds=${2:-10}
[[ -x $build/lirae ]] || { echo "no $build/lirae: build first" >&2; exit 2; }
bench_need_tools
export XDG_DATA_HOME=$bench_work/data XDG_CONFIG_HOME=$bench_work/config

bench_start_xvfb
bench_start_lirae "$build/lirae" "$(bench_make_game)"
bench_cut_opening
bench_start_game
sleep 1

# NAME: the share of one core over the next while.
measure() {
  local t0 t1 w0 w1
  t0=$(bench_cpu_ticks)
  w0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(bench_cpu_ticks)
  w1=$(date +%s.%N)
  awk -v name="$1" -v t0="$t0" -v t1="$t1" -v w0="$w0" -v w1="$w1" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%-14s %6.2f %% of one core over %.1f s\n", name, 100 * (t1 - t0) / hz / (w1 - w0), w1 - w0 }'
}

press() { xdotool keydown "$1" sleep 0.1 keyup "$1"; }

measure "waiting line"
for screen in save:F2 load:F3 backlog:Prior settings:F1; do
  press "${screen#*:}"
  sleep 1
  measure "${screen%%:*} screen"
  press Escape
  sleep 1
done
bench_last_line | grep -q '"messageState":12' || { echo "the line stopped waiting" >&2; exit 1; }
