#!/usr/bin/env bash
# The Debian package and `cmake --install` as a user meets them: the package
# builds from the build tree, holds its files in their places, passes
# desktop-file-validate and lintian (no errors), and the player runs from the
# unpacked tree; an installation under a prefix has the same layout, and its
# launcher runs the player from the user's own folder.
# Arguments: the build directory. Exit 77: a tool is missing (skipped).
set -euo pipefail
build="$1"
for tool in cpack dpkg-deb desktop-file-validate; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 77; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/diskora-package-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/out/diskora_*.deb)"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for f in /usr/bin/diskorax /usr/lib/diskora/DISKORAX /usr/lib/diskora/KORACTLS.DLL /usr/lib/diskora/libruntime.so \
         /usr/lib/diskora/DISKORAX.HLP /usr/share/applications/diskorax.desktop /usr/share/man/man1/diskorax.1.gz \
         /usr/share/doc/diskora/copyright /usr/lib/diskora/diskora-catalogue /usr/bin/diskora-catalogue; do
  grep -qx "$f" "$work/contents" || fail "the package lacks $f"
done
for n in 16 22 24 32 48 64 128 256; do
  grep -qx "/usr/share/icons/hicolor/${n}x${n}/apps/diskora.png" "$work/contents" || fail "no ${n}x${n} icon"
done
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the dependencies were not computed"

dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work/tree/usr/share/applications/diskorax.desktop" || fail "desktop-file-validate"
grep -qx 'MimeType=application/x-cue;x-content/audio-cdda;' "$work/tree/usr/share/applications/diskorax.desktop" ||
  fail "the launcher offers itself for no disc"
if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || true
  if grep -q '^E:' "$work/lintian.log"; then cat "$work/lintian.log"; fail "lintian reports errors"; fi
fi
for f in DISKORAX KORACTLS.DLL libruntime.so diskora-catalogue; do
  readelf -d "$work/tree/usr/lib/diskora/$f" | grep -E 'R(UN)?PATH' | grep -qv '\[\$ORIGIN\]' &&
    fail "$f searches elsewhere than \$ORIGIN"
done

# The unpacked player runs from there, on the runtime beside it.
"$work/tree/usr/lib/diskora/DISKORAX" --help >"$work/help.txt" 2>&1 || { cat "$work/help.txt"; fail "--help"; }
grep -q 'IMAGE' "$work/help.txt" || fail "--help says nothing of the image"

# cmake --install under a prefix: the same layout, and a launcher that runs.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install"; }
(cd "$work/prefix" && find . -type f | sed 's|^\.||' | sort) >"$work/installed"
(sed 's|^/usr||' "$work/contents" | while read -r f; do [ -n "$f" ] && [ -f "$work/tree/usr$f" ] && [ ! -L "$work/tree/usr$f" ] && echo "$f"; done | sort) \
  >"$work/packed"
diff "$work/packed" "$work/installed" || fail "cmake --install and the package differ"
mkdir -p "$work/home"
XDG_DATA_HOME="$work/home" "$work/prefix/bin/diskorax" --help >"$work/launched.txt" 2>&1 ||
  { cat "$work/launched.txt"; fail "the launcher"; }
grep -q 'IMAGE' "$work/launched.txt" || fail "the launcher did not start the player"
[ -x "$work/home/diskora-runtime/DISKORAX/DISKORAX" ] || fail "no player in the user's folder"
[ -e "$work/home/diskora-runtime/DISKORAX/KORACTLS.DLL" ] || fail "no control library in the user's folder"
# The catalogue tool, on the PATH as a link, takes the catalogue of the
# user's own player folder.
printf '# Track frame offsets:\n#150\n#9000\n# Disc length: 600 seconds\nDTITLE=Paket / Probe\n' >"$work/disc.cddb"
"$work/prefix/bin/diskora-catalogue" --catalogue "$work/home/diskora-runtime/DISKORAX" import-cddb "$work/disc.cddb" \
  >"$work/tool.txt" 2>&1 || { cat "$work/tool.txt"; fail "diskora-catalogue import-cddb"; }
for tree in "$work/tree/usr" "$work/prefix"; do
  [ "$(readlink "$tree/bin/diskora-catalogue")" = "../lib/diskora/diskora-catalogue" ] ||
    fail "no link to the catalogue tool in $tree/bin"
  XDG_DATA_HOME="$work/home" "$tree/bin/diskora-catalogue" list >"$work/tool.txt" 2>&1 ||
    { cat "$work/tool.txt"; fail "diskora-catalogue list from $tree"; }
  grep -q 'Paket / Probe' "$work/tool.txt" || { cat "$work/tool.txt"; fail "the tool in $tree read another catalogue"; }
done
echo "package and installation: fine"
