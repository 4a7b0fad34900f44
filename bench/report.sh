#!/bin/bash
# Measures every figure of the README's performance table in one run and
# prints the table in the README's form (markdown), headed by the machine
# and the date: the README's table is this output.
#
#   bench/report.sh [BUILD_DIR] [--quick]
#
# --quick runs each measure briefly (one repetition, short waits, a short
# soak): to check that the script works, not for figures. A figure whose
# benchmark is not built or not on this branch reads "not measured" with
# what it needs. SoundFonts: TIMGM6MB and FLUIDR3 name them when they are
# not at Debian's paths. Needs what the scripts it runs need (Xvfb,
# xdotool, Google Benchmark for the bench programs).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$here/../build
quick=0
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    *) build=$arg ;;
  esac
done
build=$(cd "$build" 2>/dev/null && pwd) || { echo "no build directory: build first" >&2; exit 2; }
[[ -x $build/lirae ]] || { echo "no $build/lirae: build first" >&2; exit 2; }

timgm=${TIMGM6MB:-/usr/share/sounds/sf2/TimGM6mb.sf2}
fluidr3=${FLUIDR3:-/usr/share/sounds/sf2/FluidR3_GM.sf2}
silent=/nonexistent/silent.sf2
if ((quick)); then
  reps=1 idle=2 runs=1 steps=20000 min_time=--benchmark_min_time=0.05
else
  reps=5 idle=12 runs=5 steps=100000 min_time=
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/floor"

note() { echo "report: $*" >&2; }
# The bench programs colour their tables whatever they write to.
plain() { sed 's/\x1b\[[0-9;]*m//g'; }

# NAME ARGS...: a bench program's ratios ("name ratio" lines), or nothing
# when it is not built.
ratios() {
  local program=$build/bench/$1
  shift
  [[ -x $program ]] || return 0
  "$program" "$@" $min_time 2>/dev/null | plain | awk '/^benchmark +x /{ on = 1; next } on && NF == 2 { print }'
}
# BENCHMARK FILE: its ratio, two decimals.
ratio_of() { awk -v n="$1" '$1 == n { printf "%.2f", $2 }' "$2"; }
missing() { echo "not measured: needs $*"; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
# UNIT: numbers as a range "min–max UNIT (median m)" when they differ.
spread() {
  sort -n | awk -v u="$1" '{ v[NR] = $1 } END {
    if (!NR) exit
    m = v[int((NR + 1) / 2)]
    if (v[1] == v[NR]) printf "%s %s", m, u; else printf "%s–%s %s (median %s)", v[1], v[NR], u, m
  }'
}

# FONT: a run of bench/startup.sh with it: first frame and peak memory.
startup() {
  LIRAE_SOUNDFONT=$1 "$here/startup.sh" "$build" "$runs" 2>&1
}
# FONT MUSIC [AUDIO_DRIVER]: percent of one core while a line waits.
idle_cpu() {
  local out
  out=$(env LIRAE_SOUNDFONT="$1" MUSIC="$2" ${3:+SDL_AUDIODRIVER=$3} "$here/idle_cpu.sh" "$build" "$idle" 2>&1)
  # Each run measures the bare SDL floor beside the engine.
  sed -n 's/^floor[^:]*: \([0-9.]*\) % of one core.*/\1/p' <<<"$out" >>"$work/floor"
  sed -n 's/^waiting line[^:]*: \([0-9.]*\) % of one core.*/\1/p' <<<"$out"
}
# FONT: the soak's peak resident MB and its CPU a step, end over start.
soak() {
  LIRAE_SOUNDFONT=$1 "$here/soak.sh" "$build" "$steps" $((quick ? 1 : 10)) 2>&1
}

note "frame_bench"
ratios frame_bench --benchmark_repetitions=$reps >"$work/frame"
note "graphics_bench"
ratios graphics_bench --benchmark_repetitions=$reps >"$work/graphics"
note "scene_load_bench"
if [[ -x $build/bench/scene_load_bench ]]; then
  "$build/bench/scene_load_bench" --benchmark_repetitions=$((quick ? 1 : 3)) $min_time 2>/dev/null | plain >"$work/scene"
fi

fonts=()
for font in "$timgm" "$fluidr3"; do [[ -r $font ]] && fonts+=("$font"); done
declare -A first_frame title_memory idle_music soak_memory soak_cpu
scenes=""
for font in "${fonts[@]}" "$silent"; do
  name=$(basename "$font" .sf2)
  note "start-up, memory, idle and soak with $name"
  out=$(startup "$font")
  first_frame[$name]=$(sed -n 's/^first frame on the window: median \([0-9.]*\) s.*/\1/p' <<<"$out")
  title_memory[$name]=$(sed -n 's/.*VmHWM: \([0-9.]*\) MB.*/\1/p' <<<"$out")
  [[ $font == "$silent" ]] || idle_music[$name]=$(idle_cpu "$font" 1)
  out=$(soak "$font")
  soak_memory[$name]=$(sed -n 's/^peak resident: \([0-9.]*\) MB/\1/p' <<<"$out")
  soak_cpu[$name]=$(sed -n 's/^CPU a step, end \/ start: //p' <<<"$out")
  scenes=$(sed -n 's/^scenes played: //p' <<<"$out")
done
# Silent with a SoundFont: the audio device opens (SDL's dummy driver),
# or opens nothing on a machine without a sound card.
note "idle, silent"
quiet_font=${fonts[0]:-$silent}
idle_none=""
[[ -e /proc/asound/cards ]] || idle_none=$(for _ in $(seq $((quick ? 1 : 3))); do idle_cpu "$quiet_font" 0; done | spread %)
idle_device=$(for _ in $(seq $((quick ? 1 : 3))); do idle_cpu "$quiet_font" 0 dummy; done | spread %)

# The player's screens, quick save and load, seen lines: their scripts
# come with the work on the player's screens, and are read by these lines:
# player_screens.sh BUILD SECONDS "waiting line X %", "save screen X %"
# (load, backlog, settings likewise); quick_saves.sh BUILD "quick save: X
# ms a press, quick load: X ms a press"; seen_lines.sh BUILD "N seen lines
# (M MB): first frame median X s ...".
screens=""
if [[ -x $here/player_screens.sh ]]; then
  note "player_screens.sh"
  screens=$("$here/player_screens.sh" "$build" "$idle" 2>&1)
fi
screen_cpu() { awk -v s="$1" '$1 == s && $2 == "screen" { print $3 }' <<<"$screens"; }
saves=""
if [[ -x $here/quick_saves.sh ]]; then
  note "quick_saves.sh"
  saves=$("$here/quick_saves.sh" "$build" 2>&1)
fi
seen=""
if [[ -x $here/seen_lines.sh ]]; then
  note "seen_lines.sh"
  seen=$("$here/seen_lines.sh" "$build" 2>&1 | sed -n 's/^[0-9]* seen lines.*: first frame median \([0-9.]*\) s.*/\1 s/p')
fi

# The table.
f=$work/frame
g=$work/graphics
font_list() {
  local label=$1
  shift
  local -n values=$label
  local entries=() font name
  for font in "${fonts[@]}" "$silent"; do
    name=$(basename "$font" .sf2)
    [[ -n ${values[$name]:-} ]] || continue
    entries+=("$([[ $font == "$silent" ]] && echo "no SoundFont" || echo "${name%_GM}") ${values[$name]}$*")
  done
  local IFS=';'
  echo "${entries[*]}" | sed 's/;/, /g'
}
or_missing() { [[ -n $1 ]] && echo "$1" || missing "$2"; }

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "Measured by \`bench/report.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $cpu, $(nproc) cores, load average" \
  "$(cut -d ' ' -f 1-3 /proc/loadavg); frames in units of one frame copy, medians of $reps runs$(
    ((quick)) && echo " (--quick: not for figures)")."
echo
echo "| what | measured | goal |"
echo "|---|---|---|"
echo "| game frame while a line waits (background, three portraits, window, four lines, wait mark) | composing it" \
  "$(ratio_of WaitingGameFrame "$f") ×; a whole idle step (update, draw, present) $(ratio_of WaitingGameStep "$f") × | within 3 |"
echo "| full game frame (the above, three choice boxes, the black fade-in at half) |" \
  "$(or_missing "$(ratio_of FullGameFrame "$f")" frame_bench) × | within 3.5 |"
fade_step=$(ratio_of FadeStepOverRepeatingFrame "$f")
echo "| a fade step over a repeating frame | $(or_missing "${fade_step:+$fade_step ×}" "FadeStepOverRepeatingFrame in frame_bench") | within 1.5 |"
echo "| title frame (white fade at half, one highlight) | $(ratio_of TitleFrame "$f") × | within 6 |"
echo "| the opening's busiest frame (frame 7,600: textured background, two captions, white fade at alpha 32) |" \
  "$(ratio_of OpeningBusiestFrame "$f") × | within 5 |"
echo "| present, new frame (the changed areas handed to the window's surface) | $(ratio_of PresentNewFrame "$f") × | within 6 |"
echo "| present, same frame whose drawing is unknown (compared, not handed on) | $(ratio_of PresentSameFrame "$f") × | |"
echo "| single operations (\`graphics_bench\`) | opaque full-screen blit $(ratio_of OpaqueFullScreenBlit "$g")," \
  "keyed 169×420 portrait $(ratio_of KeyedPortraitBlit "$g"), full-screen fade $(ratio_of FullScreenFader "$g")," \
  "textured 512×512 quad at scale 1.7 $(ratio_of TexturedQuadAtScale17 "$g"), one 63-byte Hangul line" \
  "$(ratio_of HangulTextLine "$g") | |"
echo "| CPU while a line waits, silent, 60 steps/s, real host under Xvfb | no audio device" \
  "$(or_missing "$idle_none" "a machine without a sound card"); audio device open (SDL's dummy driver)" \
  "$(or_missing "$idle_device" idle_cpu.sh); a bare SDL program with the same window, wakes and presents" \
  "$(or_missing "$(spread % <"$work/floor")" idle_cpu.sh) | 1.1 % and 1.6 % |"
echo "| the same with the scene's song | $(font_list idle_music " %") | |"
echo "| CPU with a player screen open (save, load, backlog, settings) |" \
  "$(if [[ -n $screens ]]; then
    echo "$(screen_cpu save), $(screen_cpu load), $(screen_cpu backlog), $(screen_cpu settings) % against" \
      "$(awk '$1 == "waiting" { print $3 }' <<<"$screens") % on the waiting line"
  else missing "bench/player_screens.sh"; fi) | within 0.3 points of a waiting line |"
save=$(sed -n 's/^quick save: \([0-9.]*\) ms.*/\1/p' <<<"$saves")
load=$(sed -n 's/.*quick load: \([0-9.]*\) ms.*/\1/p' <<<"$saves")
echo "| quick save / quick load | $(or_missing "${save:+$save / $load ms}" "bench/quick_saves.sh") | 3 ms each |"
echo "| first frame with 700,000 seen lines | $(or_missing "$seen" "bench/seen_lines.sh") | 0.08 s |"
echo "| process start to first frame on the window, Xvfb | $(font_list first_frame " s") | 0.1 s with either SoundFont |"
echo "| peak resident memory at the title with its song | $(font_list title_memory " MB") | |"
echo "| peak resident memory over a $(sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$steps")-step headless soak, ${scenes:-?} scenes | $(font_list soak_memory " MB") |" \
  "60 MB FluidR3, 38 MB TimGM6mb, 26 MB none |"
echo "| CPU a step at the soak's end over its start | $(font_list soak_cpu "") | no growth: 1 |"
fit=$(awk '$1 == "LoadScene_BigO" { print $2, $3; exit }' "$work/scene" 2>/dev/null)
rms=$(awk '$1 == "LoadScene_RMS" { print $2; exit }' "$work/scene" 2>/dev/null)
load_ratio=$(awk '$1 == "LoadScene/1000000" && NF == 2 { print $2 }' "$work/scene" 2>/dev/null)
echo "| scene of 1,000,000 lines (one in sixteen a command) | ${load_ratio:-?} × merely reading its lines;" \
  "fit ${fit:-?} with ${rms:-?} % RMS | linear, within 3 |"
