#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing.
# Root uses apt-get directly; anyone else goes through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev libogg-dev libvorbis-dev
  libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick vorbis-tools libfreetype-dev fonts-dejavu-core libx11-dev libxrandr-dev
  ffmpeg
  libxfixes-dev pulseaudio pulseaudio-utils
  # The desktops the intro is tried on: a Wayland compositor nested in Xvfb, and PipeWire's
  # sound server with its session manager and its PulseAudio protocol.
  weston libwayland-dev pipewire wireplumber pipewire-pulse
  # make windows: the MinGW-w64 cross toolchain (POSIX threads), dpkg-source for Debian's source
  # packages, GoogleTest's sources, and Wine to run the result.
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev googletest wine wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
