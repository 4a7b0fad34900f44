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

# Xvfb picks a free display and writes its number. Its screen is kept in
# a file (bench_screen_pixel reads it without asking the X server).
bench_start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -fbdir "$bench_work" 3>"$bench_work/display" \
    >"$bench_work/xvfb.log" 2>&1 &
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

# LIRAE GAME_DIR [notrace]: starts the engine with a trace to follow it
# by, or without one (the trace is a line written every step).
bench_start_lirae() {
  if [[ ${3:-} == notrace ]]; then
    "$1" --game "$2" >"$bench_work/lirae.log" 2>&1 &
  else
    "$1" --game "$2" --trace "$bench_trace" >"$bench_work/lirae.log" 2>&1 &
  fi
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
# [PID]: nanoseconds its threads have run so far (the engine's by default).
bench_cpu_ns() { cat /proc/"${1:-$bench_lirae_pid}"/task/*/schedstat | awk '{ ns += $1 } END { print ns }'; }
# [PID]: times its main thread went to sleep so far: its wakes.
bench_wakes() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/${1:-$bench_lirae_pid}/status"; }

# FILE OFFSET COUNT: bytes as one hex string.
bench_bytes() { od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }
# X Y: the screen's pixel as rrggbb, read from the virtual screen's file
# (an XWD image: a big-endian header, a colour map, pixels in the
# server's order, here blue, green, red and a pad byte).
bench_screen_pixel() {
  local file=$bench_work/Xvfb_screen0 header colours pitch bgr
  header=$((16#$(bench_bytes "$file" 0 4)))
  pitch=$((16#$(bench_bytes "$file" 48 4)))
  colours=$((16#$(bench_bytes "$file" 76 4)))
  bgr=$(bench_bytes "$file" $((header + 12 * colours + $2 * pitch + $1 * 4)) 3)
  echo "${bgr:4:2}${bgr:2:2}${bgr:0:2}"
}
# FILE X Y: a 24-bit BMP's pixel as rrggbb (rows bottom-up).
bench_bmp_pixel() {
  local offset width height bgr
  offset=$(bench_le32 "$1" 10)
  width=$(bench_le32 "$1" 18)
  height=$(bench_le32 "$1" 22)
  bgr=$(bench_bytes "$1" $((offset + (height - 1 - $3) * ((width * 3 + 3) / 4 * 4) + $2 * 3)) 3)
  echo "${bgr:4:2}${bgr:2:2}${bgr:0:2}"
}
bench_le32() {
  local b
  b=$(bench_bytes "$1" "$2" 4)
  echo $((16#${b:6:2}${b:4:2}${b:2:2}${b:0:2}))
}
bench_step() { bench_last_line | sed -n 's/^{"step":\([0-9]*\).*/\1/p'; }

# PICTURE X Y SECONDS: waits until the engine's window shows the game
# picture's pixel at X Y (the screen's own file, so without a trace).
bench_wait_for_picture() {
  local want x y deadline=$((SECONDS + $4))
  want=$(bench_bmp_pixel "$1" "$2" "$3")
  eval "$(xdotool getwindowgeometry --shell "$bench_window")"
  x=$((X + $2)) y=$((Y + $3))
  until [[ $(bench_screen_pixel "$x" "$y") == "$want" ]]; do
    ((SECONDS < deadline)) || {
      echo "timed out waiting for $(basename "$1") on screen" >&2
      exit 1
    }
    sleep 0.1
  done
}

# The opening cut and the game started as bench_cut_opening and
# bench_start_game do, for an engine without a trace: the screen tells
# when the title and the scene's background are up.
bench_reach_line_untraced() {
  local pictures=$bench_root/demo/data
  bench_window=$(xdotool search --sync --name Lirae | head -n 1)
  # The opening draws once it runs.
  local deadline=$((SECONDS + 10))
  eval "$(xdotool getwindowgeometry --shell "$bench_window")"
  until [[ $(bench_screen_pixel $((X + 320)) $((Y + 240))) != 000000 ]]; do
    ((SECONDS < deadline)) || { echo "the opening did not start" >&2; exit 1; }
    sleep 0.1
  done
  xdotool windowfocus --sync "$bench_window"
  xdotool mousemove --window "$bench_window" 320 240
  xdotool keydown Escape sleep 0.1 keyup Escape
  bench_wait_for_picture "$pictures/title.bmp" 20 20 30
  xdotool mousemove --window "$bench_window" 550 300 mousedown 1 sleep 0.1 mouseup 1
  bench_wait_for_picture "$pictures/bg_room.bmp" 20 20 30
}
