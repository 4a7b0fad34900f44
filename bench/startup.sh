#!/bin/bash
# Start-up and memory of the engine on the real host in a virtual X server:
# the time from starting the process to its first frame reaching the window
# (the host writes that moment when LIRAE_REPORT_FIRST_FRAME is set), the
# headless host's whole run of one step as a display-free proxy, and the
# resident memory at the title while its song plays (SoundFont included).
#
#   bench/startup.sh [BUILD_DIR] [RUNS]
#
# Needs Xvfb and xdotool (installed when missing and run as root).
set -euo pipefail
source "$(dirname "$0")/xvfb_game.sh"

build=${1:-$bench_root/build}
runs=${2:-9}
lirae=$build/lirae
[[ -x $lirae ]] || { echo "no $lirae: build first" >&2; exit 2; }
bench_need_tools
bench_start_xvfb

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

first_frame() {
  local start
  start=$(date +%s.%N)
  LIRAE_REPORT_FIRST_FRAME=1 "$lirae" --game "$bench_root/demo" --frames 2 2>&1 >/dev/null |
    sed -n 's/^lirae: first frame presented at //p' | awk -v t0="$start" '{ printf "%.4f\n", $1 - t0 }'
}

headless_run() {
  local start end
  start=$(date +%s.%N)
  "$lirae" --headless --game "$bench_root/demo" --frames 1 >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

first_frame >/dev/null  # the libraries into the page cache
for _ in $(seq "$runs"); do first_frame; done >"$bench_work/first"
for _ in $(seq "$runs"); do headless_run; done >"$bench_work/headless"
printf 'first frame on the window: median %.3f s of %d runs (min %.3f, max %.3f)\n' \
  "$(median <"$bench_work/first")" "$runs" "$(sort -n "$bench_work/first" | head -n 1)" \
  "$(sort -n "$bench_work/first" | tail -n 1)"
printf 'headless, one step, whole process: median %.3f s\n' "$(median <"$bench_work/headless")"

# The title with its song: SDL's dummy audio driver pulls samples at the
# real rate where there is no sound card.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
bench_start_lirae "$lirae" "$(bench_make_game)"
bench_cut_opening
sleep 3
awk '/^VmRSS|^VmHWM/ { printf "%s %.1f MB  ", $1, $2 / 1024 } END { print "at the title with music" }' \
  "/proc/$bench_lirae_pid/status"
