#!/usr/bin/env bash
# Installs every Debian package Diskora needs to build, test and run.
# Safe to run again: packages already present are skipped quickly.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev fontconfig fonts-liberation fonts-dejavu-core
  libpng-dev zlib1g-dev
  libcdio-dev libcdio-paranoia-dev libcdio-utils
  libcue-dev libsndfile1-dev cuetools flac
  libsqlite3-dev
  python3 python3-dbf python3-dbfread
  libdiscid-dev python3-libdiscid
  mscompress desktop-file-utils
  x11-apps x11-utils x11-xkb-utils xauth xdotool xvfb xclip
  openbox twm fluxbox libglib2.0-bin
  libsystemd-dev dbus-daemon playerctl lintian
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
