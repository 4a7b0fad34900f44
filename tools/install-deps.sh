#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, skipping what is
# already there. Runs apt-get as root, or through sudo.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-nanum-coding fonts-nanum
  libfluidsynth-dev timgm6mb-soundfont libpng-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format libclang-rt-14-dev
  libasound2-dev desktop-file-utils appstream dpkg-dev file
  # The tests' own needs: a virtual X server, whose keys the message box's
  # tests type through the X test extension, a font without Hangul,
  # Python for the test of tools/picture_reference.py, and a Wayland
  # compositor that runs on the virtual X server, with the software GL that
  # the window library's Wayland windows are drawn through.
  xvfb libxtst6 fonts-dejavu-core python3 weston libgl1-mesa-dri
  # The package's checks: lintian, and a clean Debian root played in a
  # window closed through the X test extension.
  lintian debootstrap wget libx11-dev libxtst-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
