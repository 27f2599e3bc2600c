#!/usr/bin/env bash
# Installs the Debian packages mirvo builds and tests with, only when one is missing;
# packages named as arguments are wanted too (the fuzz build asks for clang).
set -euo pipefail
packages=(build-essential cmake pkg-config libwxgtk3.2-dev libsdl2-dev libsdl2-mixer-dev sox lame
  libsdl2-image-dev libvorbis-dev libpng-dev libglew-dev libgtest-dev libgtk-3-dev zlib1g-dev libx11-dev xvfb xauth libgl1-mesa-dri
  libflac-dev libmodplug-dev libfluidsynth-dev timgm6mb-soundfont
  "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
