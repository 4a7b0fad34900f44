#!/usr/bin/env bash
# Proves the built packages on a machine that has nothing else: a Debian 12
# minbase root made by debootstrap from the archive this machine's apt uses,
# the packages installed there with apt (their dependencies with them), then
# played as a user of that root from a login shell: headless for 300 steps,
# and in a window on an Xvfb with only its built-in fonts, closed as a
# window manager's close button does, the quit question answered 예, the
# game ending with status 0.
# Usage: tools/clean-root.sh PACKAGE.deb...   (as root: it mounts and chroots)
# The finished root and the packages apt fetched for it are kept in
# LIRAE_CACHE (default ~/.cache/lirae); delete it to start afresh.
# LIRAE_MIRROR names another archive.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || { echo "usage: tools/clean-root.sh PACKAGE.deb..." >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "clean-root.sh: needs root (debootstrap, mount, chroot)" >&2; exit 2; }
suite=bookworm
cache=${LIRAE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lirae}
tarball=$cache/$suite-minbase.tar.gz
archives=$cache/$suite-archives
started=$SECONDS

# The first "deb" source of SUITE's main component in apt's own lists, both
# the one-line and the deb822 form.
AptMirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v suite="$suite" '$1 == "deb" { sub(/\[[^]]*\] */, ""); if ($3 == suite && / main( |$)/) { print $2; exit } }' "$file"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v suite="$suite" -v RS= '
      {
        types = uris = suites = comps = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; ++i) {
          if (lines[i] ~ /^Types:/) types = lines[i]
          if (lines[i] ~ /^URIs:/) uris = lines[i]
          if (lines[i] ~ /^Suites:/) suites = lines[i]
          if (lines[i] ~ /^Components:/) comps = lines[i]
        }
        if (types ~ /[ :]deb( |$)/ && (suites " ") ~ (" " suite " ") && (comps " ") ~ / main /) {
          split(uris, u, " "); print u[2]; exit
        }
      }' "$file"
  done
}
mirror=${LIRAE_MIRROR:-$(AptMirror | head -n 1)}
mirror=${mirror%/}
[ -n "$mirror" ] || { echo "clean-root.sh: apt's sources name no $suite main archive; set LIRAE_MIRROR" >&2; exit 1; }
if ! wget -q --spider --tries=1 --timeout=20 "$mirror/dists/$suite/Release"; then
  echo "clean-root.sh: skipped: debootstrap cannot reach $mirror"
  exit 0
fi

scratch=$(mktemp -d /tmp/lirae-clean-root-XXXXXX)
root=$scratch/root
game=
xvfb=
# Ends what still runs from the root before it is unmounted, innermost
# first; what cannot be unmounted yet goes when nothing uses it (-l), and
# rm stays on this file system, so nothing outside the root is touched.
Clean() {
  set +e  # every step, whatever the one before did
  local pid mounted
  for pid in $game $xvfb; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  for mounted in tmp/.X11-unix var/cache/apt/archives proc ""; do
    mountpoint -q "$root/$mounted" 2>/dev/null && { umount "$root/$mounted" || umount -l "$root/$mounted"; }
  done
  rm -rf --one-file-system "$scratch"
}
trap Clean EXIT
InRoot() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
AsPlayer() { chroot "$root" su -l player -c "$1"; }

# The root: made once, with apt's lists, then unpacked from the cache; in
# memory where it can be, as removing it from a busy disk can take longer
# than the rest.
mkdir -p "$root" "$archives"
mount -t tmpfs -o size=2g,mode=755 lirae-clean-root "$root" 2>/dev/null || true
if [ -f "$tarball" ]; then
  tar -C "$root" --numeric-owner -xzf "$tarball"
  echo "clean root: unpacked from $tarball in $((SECONDS - started)) s"
else
  include=()
  [[ $mirror == https:* ]] && include=(--include=ca-certificates)
  debootstrap --variant=minbase "${include[@]}" "$suite" "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
    { tail -n 20 "$scratch/debootstrap.log" >&2; echo "clean-root.sh: debootstrap failed" >&2; exit 1; }
  mount -t proc proc "$root/proc"
  InRoot apt-get update -qq
  InRoot apt-get clean
  InRoot useradd --create-home --shell /bin/bash player
  umount "$root/proc"
  tar -C "$root" --numeric-owner -czf "$tarball.part" . && mv "$tarball.part" "$tarball"
  echo "clean root: made from $mirror in $((SECONDS - started)) s, kept in $tarball"
fi
mount -t proc proc "$root/proc"
mount --bind "$archives" "$root/var/cache/apt/archives"

# The packages, as a user installs them.
installing=$SECONDS
mkdir -m 755 "$root/tmp/packages"
cp "$@" "$root/tmp/packages/"
chmod 644 "$root"/tmp/packages/*
names=()
for deb in "$@"; do names+=("./$(basename "$deb")"); done
InRoot sh -c "cd /tmp/packages && apt-get update -qq && apt-get install -y -qq ${names[*]}" >"$scratch/apt.log" 2>&1 ||
  { tail -n 30 "$scratch/apt.log" >&2; echo "clean-root.sh: apt cannot install ${names[*]}" >&2; exit 1; }
echo "clean root: ${names[*]} installed with apt in $((SECONDS - installing)) s" \
  "($(grep -c '^Setting up' "$scratch/apt.log") packages set up)"

# Headless, from the player's home (no scene folder there): the bundled game.
AsPlayer 'lirae --headless --frames 300 --trace trace.jsonl' ||
  { echo "clean-root.sh: the headless run ended with $?" >&2; exit 1; }
steps=$(wc -l <"$root/home/player/trace.jsonl")
[ "$steps" -eq 300 ] || { echo "clean-root.sh: the headless run played $steps steps, not 300" >&2; exit 1; }
echo "clean root: played 300 steps headless as player"

# In a window, started as the desktop entry starts it (its field codes, for
# files handed over, left out).
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/lirae.desktop" | sed 's/ %[a-zA-Z]//g')
c++ -std=c++17 -O2 -o "$scratch/close_and_confirm" tools/close_and_confirm.cpp -lX11 -lXtst
Xvfb -displayfd 3 -fp built-ins -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ $(cat "$scratch/display") == *$'\n' ]] && break; sleep 0.1; done
display=$(tr -d '\n' <"$scratch/display")
[ -n "$display" ] || { cat "$scratch/xvfb.log" >&2; echo "clean-root.sh: Xvfb did not start" >&2; exit 1; }
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
timeout 120 chroot "$root" su -l player -c "DISPLAY=:$display exec $command" >"$scratch/window.log" 2>&1 &
game=$!
DISPLAY=:$display "$scratch/close_and_confirm" || { cat "$scratch/window.log" >&2; exit 1; }
status=0
wait "$game" || status=$?
game=
[ "$status" -eq 0 ] || { cat "$scratch/window.log" >&2; echo "clean-root.sh: the windowed game ended with $status" >&2; exit 1; }
echo "clean root: '$command' in a window on Xvfb :$display -fp built-ins: closed, 예 answered, status 0"
echo "clean root: done in $((SECONDS - started)) s"
