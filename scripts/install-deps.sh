#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or runs with.
# Idempotent: when all of them are present it does nothing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev lld pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl1.2-compat-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libbullet-dev libqhull-dev libpng-dev
  libfreetype-dev fonts-dejavu-core
  xvfb xauth xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
