#!/usr/bin/env bash
# Builds the Debian packages in build-package/ (lirae, the program, built
# with Debian's hardening flags and stripped; lirae-data, the bundled game),
# unpacks them into a scratch root and plays the installed game headless for
# 300 steps from the installed program, validates the desktop entry and the
# metainfo, runs lintian, then installs them into a clean Debian 12 root and
# plays them there (tools/clean-root.sh).
# JOBS sets the build's parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build=build-package
version=$(sed -n 's/^project(lirae VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# Debian's flags, as its own package builds get them: FORTIFY (a
# preprocessor flag, which CMake does not read) joins the compiler's, and
# warnings stay errors, so that the flags raise none unseen.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBUILD_TESTING=OFF \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target lirae
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$build/lirae_${version}_amd64.deb
data=$build/lirae-data_${version}_all.deb
for package in "$deb" "$data"; do
  [ -f "$package" ] || { echo "package.sh: CPack made no $package" >&2; exit 1; }
  echo "package: $package ($(du -k "$package" | cut -f1) kB)"
  dpkg-deb --field "$package" Package Version Architecture Section Depends Recommends
done

depends=$(dpkg-deb --field "$deb" Depends)
for library in "lirae-data (= $version)" libsdl2 libfluidsynth libfreetype libfontconfig libpng libasound2 libc6; do
  grep -qF "$library" <<<"$depends" || { echo "package.sh: Depends lacks $library: $depends" >&2; exit 1; }
done
changelogVersion=$(dpkg-parsechangelog -l dist/changelog -S Version)
[ "$changelogVersion" = "$version" ] ||
  { echo "package.sh: dist/changelog's newest entry is $changelogVersion, the project $version" >&2; exit 1; }

root=$(mktemp -d /tmp/lirae-package-XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$data" "$root"
for file in usr/games/lirae usr/share/lirae/demo/scene/scn001.txt usr/share/applications/lirae.desktop \
            usr/share/metainfo/org.lirae.lirae.metainfo.xml usr/share/man/man6/lirae.6.gz \
            usr/share/icons/hicolor/32x32/apps/lirae.png usr/share/icons/hicolor/scalable/apps/lirae.svg \
            usr/share/doc/lirae/copyright usr/share/doc/lirae/changelog.gz \
            usr/share/doc/lirae-data/copyright usr/share/doc/lirae-data/changelog.gz \
            usr/share/lintian/overrides/lirae-data; do
  [ -e "$root/$file" ] || { echo "package.sh: the packages lack $file" >&2; exit 1; }
done

# The program as Debian's hardening makes it: full RELRO, bound at load,
# fortified calls, a stack protector; and no symbols.
program=$root/usr/games/lirae
segments=$(readelf -lW "$program")
dynamic=$(readelf -dW "$program")
symbols=$(nm -D "$program")
grep -q GNU_RELRO <<<"$segments" || { echo "package.sh: $program has no RELRO" >&2; exit 1; }
grep -q BIND_NOW <<<"$dynamic" || { echo "package.sh: $program is not bound at load (-z now)" >&2; exit 1; }
grep -q __stack_chk_fail <<<"$symbols" || { echo "package.sh: $program has no stack protector (hardening flags)" >&2; exit 1; }
# Which calls are fortified follows the code (__snprintf_chk, __fprintf_chk, ...): any will do.
grep -v __stack_chk_fail <<<"$symbols" | grep -Eq ' __[a-z]+_chk(@|$)' ||
  { echo "package.sh: $program has no fortified calls (hardening flags)" >&2; exit 1; }
[[ $(file "$program") == *", stripped"* ]] || { echo "package.sh: $program is not stripped" >&2; exit 1; }

# From an empty folder, with no other data directory: the game found
# relative to the program (games/../share/lirae/demo) is the one played.
mkdir "$root/play"
(cd "$root/play" && XDG_DATA_DIRS="$root/nowhere" "$program" --headless --frames 300 --trace trace.jsonl)
steps=$(wc -l <"$root/play/trace.jsonl")
first=$(head -n 1 "$root/play/trace.jsonl")
if [ "$steps" -ne 300 ] || [[ "$first" != '{"step":1,"state":11,'* ]]; then
  echo "package.sh: the installed game played $steps steps, the first $first" >&2
  exit 1
fi
echo "played 300 steps of $root/usr/share/lirae/demo"
"$program" --version

desktop-file-validate "$root/usr/share/applications/lirae.desktop"
appstreamcli validate --no-net --strict "$root/usr/share/metainfo/org.lirae.lirae.metainfo.xml"
lintian --fail-on error,warning --display-info "$deb" "$data" || { echo "package.sh: lintian finds fault" >&2; exit 1; }
echo "package.sh: lintian: no error, no warning"

# The clean root needs root (debootstrap, mount, chroot), as install-deps.sh does.
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" tools/clean-root.sh "$deb" "$data"
echo "package.sh: $deb and $data are good"
