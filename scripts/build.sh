#!/usr/bin/env bash
# Configures and builds Diskora into build/ (or $DISKORA_BUILD), as
# RelWithDebInfo (or $DISKORA_BUILD_TYPE: Debug, Release, ...).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DISKORA_BUILD:-$here/build}"
jobs="${DISKORA_JOBS:-$(nproc)}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${DISKORA_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" -j "$jobs" "$@"
