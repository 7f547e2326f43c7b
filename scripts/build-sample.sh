#!/usr/bin/env bash
# Builds the sample game's data folder from samples/demo with the project's own
# tools: build-sample.sh <build folder> <output folder>. The output holds the
# rules file and the packages beside a copy of the game executable and its
# game.ini: the executable finds data.txt in its own folder and the packages
# next to itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
out=${2:?output folder}
source="$root/samples/demo"

rm -rf "$out"
mkdir -p "$out"
"$build/tools/kvpack/kvpack" --quiet "$source" "$out"
cp "$build/src/game" "$out/game"
cp "$source/game.ini" "$out/game.ini"
