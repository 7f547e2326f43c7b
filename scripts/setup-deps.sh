#!/usr/bin/env bash
# Installs the Debian 12 packages the engine, its tools and its tests need,
# clang and its libFuzzer runtime for the fuzz build and the lld linker included.
# Does nothing when every package is already present. With --measure it also
# installs what the measuring scripts in bench/process use (valgrind).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache locales
  liblua5.1-0-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libogg-dev libvorbis-dev libtheora-dev libtinyxml-dev libsquish-dev
  libsdl2-dev libgl-dev libegl-dev libopengl-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0 libmojoshader-dev
  libdw-dev libfreetype-dev fonts-dejavu-core xvfb xauth xdotool
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev lld
)
if [ "${1:-}" = "--measure" ]; then
  packages+=(valgrind)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
