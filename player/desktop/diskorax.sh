#!/bin/sh
# diskorax: starts the player of this installation for the user.
#
# The player keeps its settings (DISKORAX.INI) and its catalogue beside its
# program file, as it always has. The installed files are the system's and
# read-only, so each user runs the player from a folder of his own,
# $XDG_DATA_HOME/diskora-runtime/DISKORAX (where the classic setup installs it
# too): the program file is copied there whenever the installed one is new,
# the library, the runtime and the help file are links to the installed ones.
set -e
lib="@DISKORA_INSTALL_LIBDIR@"
home="${XDG_DATA_HOME:-$HOME/.local/share}/diskora-runtime/DISKORAX"
mkdir -p "$home"
if ! cmp -s "$lib/DISKORAX" "$home/DISKORAX"; then
  cp "$lib/DISKORAX" "$home/DISKORAX.new"
  mv -f "$home/DISKORAX.new" "$home/DISKORAX"
fi
for f in KORACTLS.DLL DISKORAX.HLP libruntime.so; do
  [ -e "$lib/$f" ] && ln -sf "$lib/$f" "$home/$f"
done
exec "$home/DISKORAX" "$@"
