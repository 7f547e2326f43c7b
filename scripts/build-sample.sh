#!/usr/bin/env bash
# Builds the sample game's data folder from samples/demo:
# build-sample.sh <build folder> <output folder>. See build-game.sh, which
# does the packages for any game's sources. Beside them the sample gets
# game-portrait.ini, the portrait variant of its game.ini, and
# cursor/pointer.png, the hardware cursor, made by kvimage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
out=${2:?output folder}
"$root/scripts/build-game.sh" --build "$build" "$root/samples/demo" "$out"
cp "$root/samples/demo/game-portrait.ini" "$out/game-portrait.ini"
"$build/tools/kvimage/kvimage" pointer 32 "$out/cursor/pointer.png"
