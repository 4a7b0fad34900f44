#!/bin/bash
# What the engine costs while a line waits for the player: the real host
# in a virtual X server, driven by real X input (Escape cuts the opening, a
# click starts the game), then the process's own CPU time over a while.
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
bench_start_xvfb
bench_start_lirae "$build/lirae" "$(bench_make_game $song)"
bench_cut_opening
bench_start_game
sleep 1

start_ticks=$(bench_cpu_ticks)
start_step=$(bench_step)
start_time=$(date +%s.%N)
sleep "$seconds"
end_ticks=$(bench_cpu_ticks)
end_step=$(bench_step)
end_time=$(date +%s.%N)
bench_last_line | grep -q '"messageState":12' || { echo "the line stopped waiting" >&2; exit 1; }

awk -v t0="$start_ticks" -v t1="$end_ticks" -v s0="$start_step" -v s1="$end_step" -v w0="$start_time" \
  -v w1="$end_time" -v hz="$(getconf CLK_TCK)" -v music="${MUSIC:-0}" 'BEGIN {
  wall = w1 - w0
  printf "waiting line%s: %.2f %% of one core over %.1f s (%d steps, %.1f steps/s)\n",
    music == 1 ? " with music" : "", 100 * (t1 - t0) / hz / wall, wall, s1 - s0, (s1 - s0) / wall
}'
