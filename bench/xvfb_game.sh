# Shared by the benchmarks that run the engine on the real host: a virtual
# X server, a small game over the bundled pictures and songs, and real X
# input to get through the opening and the title. Source it; it cleans up
# on exit.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# In memory where the machine has it: the trace written every step is
# there to follow the run, and should cost it as little as it can.
bench_work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
bench_xvfb_pid=""
bench_lirae_pid=""
bench_trace=$bench_work/trace.jsonl

bench_cleanup() {
  if [[ -n $bench_lirae_pid ]]; then
    kill "$bench_lirae_pid" 2>/dev/null || true
    wait "$bench_lirae_pid" 2>/dev/null || true
  fi
  [[ -n $bench_xvfb_pid ]] && kill "$bench_xvfb_pid" 2>/dev/null
  rm -rf "$bench_work"
}
trap bench_cleanup EXIT

bench_need_tools() {
  if ! command -v xdotool >/dev/null && [[ $(id -u) == 0 ]]; then
    apt-get install -y -qq xdotool >/dev/null 2>&1 || true
  fi
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
    echo "needs Xvfb and xdotool" >&2
    exit 2
  }
}

# Xvfb picks a free display and writes its number.
bench_start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$bench_work/display" >"$bench_work/xvfb.log" 2>&1 &
  bench_xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $bench_work/display ]] && break
    sleep 0.1
  done
  [[ -s $bench_work/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(cat "$bench_work/display")
}

# A game whose first scene shows one portrait and says one line at once;
# with an argument, that song plays under it.
bench_make_game() {
  local game=$bench_work/game song=""
  mkdir -p "$game/scene"
  # Copies: the engine refuses links that lead out of the game folder.
  cp -r "$bench_root/demo/data" "$bench_root/demo/midi" "$game/"
  [[ -n ${1:-} ]] && song="##midplay $1"
  printf '%s\r\n' '##SceneDescriptor' "$song" '##loadbg data\bg_room.bmp' '##loadchar 0 예린 0' \
    '##appear 0 236 0 1' '##initend' '##say 0 \어서 와. 오늘은 바람이 조용하네.\' '##nextscene -1' |
    iconv -f UTF-8 -t CP949 >"$game/scene/scn001.txt"
  echo "$game"
}

# LIRAE GAME_DIR: starts the engine with a trace to follow it by.
bench_start_lirae() {
  "$1" --game "$2" --trace "$bench_trace" >"$bench_work/lirae.log" 2>&1 &
  bench_lirae_pid=$!
}

bench_last_line() { tail -n 1 "$bench_trace" 2>/dev/null || true; }

# PATTERN SECONDS: waits until the trace's last line matches.
bench_wait_for() {
  local deadline=$((SECONDS + $2))
  until bench_last_line | grep -q "$1"; do
    ((SECONDS < deadline)) || {
      echo "timed out waiting for $1; last: $(bench_last_line | cut -c1-120)" >&2
      exit 1
    }
    sleep 0.1
  done
}

# A key or click shorter than a step may fall between two samples of the
# keyboard: each is held for a few steps.
bench_cut_opening() {
  bench_window=$(xdotool search --sync --name Lirae | head -n 1)
  bench_wait_for '"state":11' 10
  xdotool windowfocus --sync "$bench_window"
  xdotool mousemove --window "$bench_window" 320 240
  xdotool keydown Escape sleep 0.1 keyup Escape
  bench_wait_for '"state":21' 30
}

bench_start_game() {
  xdotool mousemove --window "$bench_window" 550 300 mousedown 1 sleep 0.1 mouseup 1
  bench_wait_for '"messageState":12' 30
}

# CPU time (user + system) of the engine so far, in clock ticks.
bench_cpu_ticks() { awk '{print $14 + $15}' "/proc/$bench_lirae_pid/stat"; }
bench_step() { bench_last_line | sed -n 's/^{"step":\([0-9]*\).*/\1/p'; }
