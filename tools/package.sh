#!/usr/bin/env bash
# Builds the Debian package (Release, in build-package/), unpacks it into a
# scratch root, plays the installed game headless for 300 steps from the
# installed program, and validates the desktop entry and the metainfo.
# JOBS sets the build's parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target lirae
rm -f "$build"/lirae_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/lirae_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2 libfluidsynth libfreetype libfontconfig libpng libasound2 libc6; do
  grep -q "$library" <<<"$depends" || { echo "package.sh: Depends lacks $library: $depends" >&2; exit 1; }
done

root=$(mktemp -d /tmp/lirae-package-XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for file in usr/bin/lirae usr/share/lirae/demo/scene/scn001.txt usr/share/applications/lirae.desktop \
            usr/share/metainfo/org.lirae.lirae.metainfo.xml usr/share/man/man6/lirae.6.gz \
            usr/share/icons/hicolor/32x32/apps/lirae.png usr/share/icons/hicolor/scalable/apps/lirae.svg; do
  [ -e "$root/$file" ] || { echo "package.sh: the package lacks $file" >&2; exit 1; }
done

# From an empty folder, with no other data directory: the game beside the program is the one played.
mkdir "$root/play"
(cd "$root/play" && XDG_DATA_DIRS="$root/nowhere" "$root/usr/bin/lirae" --headless --frames 300 --trace trace.jsonl)
steps=$(wc -l <"$root/play/trace.jsonl")
first=$(head -n 1 "$root/play/trace.jsonl")
if [ "$steps" -ne 300 ] || [[ "$first" != '{"step":1,"state":11,'* ]]; then
  echo "package.sh: the installed game played $steps steps, the first $first" >&2
  exit 1
fi
echo "played 300 steps of $root/usr/share/lirae/demo"
"$root/usr/bin/lirae" --version

desktop-file-validate "$root/usr/share/applications/lirae.desktop"
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/org.lirae.lirae.metainfo.xml"
echo "package.sh: $deb is good"
