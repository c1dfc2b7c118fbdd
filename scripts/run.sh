#!/usr/bin/env bash
# Fresh machine to a running player on the bundled demo disc.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build="${DISKORA_BUILD:-$here/build}"
bin="$build/bin"
# Without a display the runtime draws into memory: have it write the windows
# as PNG files (it says where on standard error).
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ "${DISKORA_BACKEND:-}" = "headless" ]; then
  export DISKORA_SCREENSHOT_DIR="${DISKORA_SCREENSHOT_DIR:-$build/screenshots}"
  mkdir -p "$DISKORA_SCREENSHOT_DIR"
fi
if [ -x "$bin/DISKORAX" ]; then
  export DISKORA_CDAUDIO="${DISKORA_CDAUDIO:-$bin/demo/DEMODISC.CUE}"
  exec "$bin/DISKORAX" "$@"
elif [ -x "$bin/rtdemo" ]; then
  exec "$bin/rtdemo" "$@"
else
  echo "Nothing to run yet: no player was built." >&2
  exit 1
fi
