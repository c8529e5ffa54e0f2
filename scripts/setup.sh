#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing. With nothing missing it is
# done in a fraction of a second: one dpkg-query for every package.
# Root uses apt-get directly; anyone else goes through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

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

# Every package's status at once, compared in bash itself: a process per package costs seconds on
# a busy machine. Packages dpkg does not know at all are missing too.
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

source scripts/apt_lib.sh
echo "setup: installing ${missing[*]}"
apt_get setup update -q
apt_get setup install -y -q --no-install-recommends "${missing[@]}"
