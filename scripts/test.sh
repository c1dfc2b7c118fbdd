#!/usr/bin/env bash
# Fresh machine to passing tests: installs the packages, builds, runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build="${DISKORA_BUILD:-$here/build}"
cd "$build"
ctest --output-on-failure -j "${DISKORA_JOBS:-$(nproc)}" "$@"
