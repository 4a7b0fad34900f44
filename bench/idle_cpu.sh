#!/bin/bash
# What the engine costs while a line waits for the player, beside the
# floor: a bare SDL program (bench/idle_floor.c) with the same window,
# wakes and presents. Each runs in the same virtual X server, the engine
# driven by real X input (Escape cuts the opening, a click starts the
# game) and followed by the screen alone: a trace would write a line each
# step, which is load of its own. Then each process's CPU time over a
# while, from the kernel's run time of its threads.
#
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]
#
# MUSIC=1 plays a song of the bundled game under the line; SDL's dummy
# audio driver then pulls the samples at the real rate when the machine
# has no sound card. Needs Xvfb and xdotool (installed when missing and
# run as root).
set -euo pipefail
source "$(dirname "$0")/xvfb_game.sh"

build=${1:-$bench_root/build}
seconds=${2:-20}
[[ -x $build/lirae ]] || { echo "no $build/lirae: build first" >&2; exit 2; }
bench_need_tools

song=""
if [[ ${MUSIC:-0} == 1 ]]; then
  song=3
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
fi

# PID LABEL: its share of one core and its main thread's wakes a second
# over the next while.
measure() {
  local ns0 ns1 wakes0 wakes1 t0 t1
  ns0=$(bench_cpu_ns "$1") wakes0=$(bench_wakes "$1") t0=$(date +%s.%N)
  sleep "$seconds"
  ns1=$(bench_cpu_ns "$1") wakes1=$(bench_wakes "$1") t1=$(date +%s.%N)
  awk -v n0="$ns0" -v n1="$ns1" -v k0="$wakes0" -v k1="$wakes1" -v w0="$t0" -v w1="$t1" -v label="$2" 'BEGIN {
    wall = w1 - w0
    printf "%s: %.2f %% of one core over %.1f s (%.1f wakes/s)\n", label, (n1 - n0) / 1e7 / wall, wall, (k1 - k0) / wall
  }'
}

bench_start_xvfb
floor=$build/bench/idle_floor
if [[ -x $floor ]]; then
  "$floor" >"$bench_work/floor.log" 2>&1 &
  floor_pid=$!
  sleep 1
  floor_line=$(measure "$floor_pid" "floor (a bare SDL program, the same presents)")
  kill "$floor_pid"
  wait "$floor_pid" 2>/dev/null || true
else
  floor_line="floor: not measured (no $floor)"
fi

bench_start_lirae "$build/lirae" "$(bench_make_game $song)" notrace
bench_reach_line_untraced
sleep 1
line=$(measure "$bench_lirae_pid" "waiting line${song:+ with music}")
bench_wait_for_picture "$bench_root/demo/data/bg_room.bmp" 20 20 1
echo "$line"
echo "$floor_line"
