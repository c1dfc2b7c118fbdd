#!/usr/bin/env bash
# The distribution as a user meets it, on a real X display with a window
# manager: a damaged copy names its file and makes nothing; a copy of build/dist (away from the build tree, in a folder with
# a Cyrillic name) installs the player with `install` into a new directory
# whose name has a blank and an umlaut, copied in another program (xclip)
# and pasted with Ctrl+V; the desktop menu gets two valid launchers; the
# player's starts the installed player on the demo disc, with the runtime
# and the control library from the target directory, and the player keeps
# its settings there; "Diskora entfernen" removes it again and keeps the
# settings. Every process started here must end well, and in the sanitizer
# build any report of a sanitizer, in any process, fails the test.
#
#   install_on_xvfb.sh DIST_DIR PLAYER_FILE
#
# Exits 77 (skipped) when Xvfb, xdotool or openbox is missing.
set -u
dist="$1"
player_original="$2"

if [ "${SETUP_XVFB_INNER:-}" != 1 ]; then
  for tool in xvfb-run xdotool xclip; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
  done
  export SETUP_XVFB_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work="$(mktemp -d /tmp/setup-xvfb-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
# Sanitizer reports go to files of their own, one per process, whoever
# started the process (gio too), so that none is lost in a terminal.
reports="$work/sanitizer"
for var in ASAN_OPTIONS UBSAN_OPTIONS; do
  if [ -n "${!var:-}" ]; then export "$var=${!var}:log_path=$reports"; fi
done
no_reports() {
  if ls "$reports".* >/dev/null 2>&1; then
    cat "$reports".*
    fail "a sanitizer reported (above)"
  fi
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

# Polls a command for up to 30 s.
wait_for() {
  for _ in $(seq 1 300); do
    if eval "$1" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}
windows() { xdotool search --name "$1" 2>/dev/null | wc -l; }
# Keys go to the active window: on a busy machine a dialog may show a moment
# before the window manager gives it the focus.
active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" DISKORA_AUDIO=null
unset DISKORA_BACKEND
dist_copy="$work/Загрузки"
cp -a "$dist" "$dist_copy"
command -v openbox >/dev/null 2>&1 || { echo "skipped: openbox is not installed"; exit 77; }
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

target="$work/Mein Programm/Müller"

# Starts the setup of the distribution in $1 from another folder, pastes the
# target into its entry and presses Return; its pid in $started. $2 is added
# to the failure messages.
start_and_enter_target() {
  (cd / && exec "$1/install") &
  started=$!
  pids+=($started)
  wait_for '[ "$(windows "^Diskora - Installation$")" -ge 1 ]' || fail "no install dialog$2"
  wait_for 'active_is "Diskora - Installation"' || fail "the install dialog has no focus$2"
  sleep 0.5
  # The entry has the focus with the proposal selected: the pasted path
  # replaces it. xclip holds the clipboard until the setup has read it.
  printf '%s' "$target" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.3
  xdotool key ctrl+v
  sleep 0.3
  xdotool key Return
}

# A damaged copy first (200 bytes of the control library changed): the
# message comes at once, before any question, and nothing is made; the
# install dialog stays for another try, and Cancel ends the setup.
damaged="$work/kaputt"
cp -a "$dist" "$damaged"
python3 - "$damaged/koractls.dl_" <<'PY'
import sys
p = sys.argv[1]
b = bytearray(open(p, 'rb').read())
for i in range(len(b) // 2, len(b) // 2 + 200):
    b[i] ^= 0xFF
open(p, 'wb').write(b)
PY
start_and_enter_target "$damaged" " (damaged copy)"
damaged_pid=$started
wait_for '[ "$(windows "^Diskora - Installation$")" -ge 2 ]' || fail "no message for the damaged file"
wait_for 'active_is "Diskora - Installation"' || fail "the message has no focus"
sleep 0.3
xdotool key Return   # OK
wait_for '[ "$(windows "^Diskora - Installation$")" -eq 1 ]' || fail "the message did not close"
[ ! -e "$work/Mein Programm" ] || fail "a damaged distribution made $work/Mein Programm"
kill -0 "$damaged_pid" || fail "the setup ended after the message"
xdotool key Escape   # Cancel
wait_for '! kill -0 '$damaged_pid || fail "Cancel did not end the setup"
wait "$damaged_pid"
status=$?
[ "$status" -eq 0 ] || fail "install (damaged copy) ended with status $status"
no_reports

# Started from elsewhere: it finds its files beside itself.
start_and_enter_target "$dist_copy" ""
setup_pid=$started
wait_for '[ "$(windows "^Diskora - Installation$")" -ge 2 ]' || fail "no question for the new directory"
wait_for 'active_is "Diskora - Installation"' || fail "the question has no focus"
sleep 0.3
xdotool key Return   # Ja
wait_for '[ -f "$target/bestell.txt" ]' || fail "nothing installed into $target"
wait_for '[ "$(windows "^Diskora - Installation$")" -ge 2 ]' || fail "no final dialog"
wait_for 'active_is "Diskora - Installation"' || fail "the final dialog has no focus"
sleep 0.3
xdotool key Return   # the final dialog's button
wait_for '! kill -0 '$setup_pid || fail "install did not end after its final dialog"
wait "$setup_pid"
status=$?
[ "$status" -eq 0 ] || fail "install ended with status $status"
no_reports

cmp -s "$target/diskorax.exe" "$player_original" || fail "the installed player differs from the built one"
[ -x "$target/diskorax.exe" ] || fail "the installed player is not executable"
for f in diskorax.hlp koractls.dll libruntime.so readme.txt bestell.txt install diskora-catalogue; do
  [ -s "$target/$f" ] || fail "$f is missing"
done
[ -s "$XDG_DATA_HOME/diskora-runtime/system/ctl3dv2.dll" ] || fail "ctl3dv2.dll is not in the system directory"

launchers=("$XDG_DATA_HOME"/applications/*.desktop)
[ ${#launchers[@]} -eq 2 ] || fail "expected two launchers (player, removal), found ${#launchers[@]}"
launcher="$(grep -lx 'Name=Diskora 1.0' "${launchers[@]}")"
remover="$(grep -lx 'Name=Diskora entfernen' "${launchers[@]}")"
[ -n "$launcher" ] && [ -n "$remover" ] || fail "launcher names: $(grep -h Name= "${launchers[@]}")"
grep -qxF "Exec=\"$target/diskorax.exe\" %U" "$launcher" || fail "launcher Exec: $(grep Exec= "$launcher")"
grep -qx 'MimeType=application/x-cue;x-content/audio-cdda;' "$launcher" || fail "launcher MimeType"
grep -qx 'Icon=diskora' "$launcher" || fail "launcher Icon: $(grep Icon= "$launcher")"
grep -qx 'Categories=AudioVideo;Audio;Player;X-Diskora-diskora;' "$launcher" || fail "launcher Categories"
for n in 16 22 24 32 48 64 128 256; do
  [ -s "$XDG_DATA_HOME/icons/hicolor/${n}x${n}/apps/diskora.png" ] || fail "no ${n}x${n} theme icon"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
  for l in "$launcher" "$remover"; do desktop-file-validate "$l" || fail "desktop-file-validate refuses $l"; done
fi

# The launcher starts the installed player, as a desktop would.
export DISKORA_CDAUDIO="$dist_copy/demo/DEMODISC.CUE"
if command -v gio >/dev/null 2>&1; then
  gio launch "$launcher" || fail "gio launch"
else
  (cd / && exec "$target/diskorax.exe") &
  pids+=($!)
fi
wait_for '[ "$(windows "^Diskora$")" -ge 1 ]' || fail "the installed player shows no window"
window="$(xdotool search --name "^Diskora$" | head -1)"
player_pid="$(xdotool getwindowpid "$window")"
[ -n "$player_pid" ] || fail "no process for the player's window"
pids+=($player_pid)
grep -q "$target/libruntime.so" "/proc/$player_pid/maps" || fail "the runtime does not come from the target directory"
grep -q "$target/koractls.dll" "/proc/$player_pid/maps" || fail "the control library does not come from the target directory"
# Closed as a user closes it (the window manager's Alt+F4), it writes its
# settings beside itself.
if [ -n "$(ls "$target" | grep -ix 'DISKORAX.INI')" ]; then fail "settings written before the player closed"; fi
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key alt+F4
wait_for '! kill -0 '$player_pid || fail "the player did not close"
ls "$target" | grep -qix 'DISKORAX.INI' || fail "no settings file beside the installed player"
no_reports

# "Diskora entfernen", as a desktop starts it: Ja to the removal, the title
# bar's close (Nein) to deleting the catalogue and settings, OK.
gio launch "$remover" || fail "gio launch of the removal"
wait_for '[ "$(windows "^Diskora - Installation$")" -ge 1 ]' || fail "no question for the removal"
wait_for 'active_is "Diskora - Installation"' || fail "the removal's question has no focus"
sleep 0.3
xdotool key Return   # Ja
sleep 0.5
wait_for 'active_is "Diskora - Installation"' || fail "no question for the catalogue"
xdotool key alt+F4   # the title bar's close: Nein, the catalogue stays
sleep 0.5
wait_for 'active_is "Diskora - Installation"' || fail "no message after the removal"
xdotool key Return
wait_for '[ "$(windows "^Diskora - Installation$")" -eq 0 ]' || fail "the removal did not end"
for f in diskorax.exe diskorax.hlp koractls.dll libruntime.so readme.txt bestell.txt install diskora-catalogue; do
  [ ! -e "$target/$f" ] || fail "$f is still there after the removal"
done
ls "$target" | grep -qix 'DISKORAX.INI' || fail "the settings went although the user said Nein"
[ -z "$(ls "$XDG_DATA_HOME"/applications/ 2>/dev/null)" ] || fail "launchers left after the removal"
[ ! -e "$XDG_DATA_HOME/icons/hicolor/48x48/apps/diskora.png" ] || fail "theme icon left after the removal"
no_reports
echo "installed, launched, closed and removed from $target"
