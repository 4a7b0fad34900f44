#!/bin/bash
# Start-up, peak memory and CPU while a line waits with its song, once for
# each General MIDI SoundFont the machine has and once silent (no
# SoundFont): bench/startup.sh and MUSIC=1 bench/idle_cpu.sh in turn.
#
#   bench/soundfonts.sh [BUILD_DIR] [RUNS] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-7}
seconds=${3:-20}

for font in /usr/share/sounds/sf2/TimGM6mb.sf2 /usr/share/sounds/sf2/FluidR3_GM.sf2 silent; do
  [[ $font == silent || -r $font ]] || continue
  echo "== $(basename "$font" .sf2)"
  [[ $font == silent ]] && font=/nonexistent/silent.sf2
  LIRAE_SOUNDFONT=$font "$here/startup.sh" "$build" "$runs"
  LIRAE_SOUNDFONT=$font MUSIC=1 "$here/idle_cpu.sh" "$build" "$seconds"
done
