#!/usr/bin/env bash
# Builds the sample game's data folder from samples/demo with the project's own
# tools: build-sample.sh <build folder> <output folder>. The output holds the
# rules file and the packages beside a copy of the game executable and its
# game.ini: the executable finds data.txt in its own folder and the packages
# next to itself. Beside them: game-portrait.ini, the portrait variant of
# game.ini, and cursor/pointer.png, the hardware cursor, made by kvimage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
out=${2:?output folder}
source="$root/samples/demo"

rm -rf "$out"
mkdir -p "$out"
# The variable stores are compiled from their text form (*.vars) by kvvars in
# a staging copy of the sources, so nothing is written into the source tree.
staging="$out/.staging"
cp -r "$source" "$staging"
for vars in "$staging"/variables/*.vars "$staging"/locale/*.vars; do
  [ -e "$vars" ] || continue
  "$build/tools/kvvars/kvvars" build "$vars" "${vars%.vars}.ptxt4"
done
"$build/tools/kvpack/kvpack" --quiet "$staging" "$out"
rm -rf "$staging"
# The shader package, shaders.0050, assembled from the sample's assembly sources.
"$build/tools/kvshader/kvshader" --quiet "$source/shaders" "$out"
cp "$build/src/game" "$out/game"
cp "$source/game.ini" "$out/game.ini"
cp "$source/game-portrait.ini" "$out/game-portrait.ini"
"$build/tools/kvimage/kvimage" pointer 32 "$out/cursor/pointer.png"
