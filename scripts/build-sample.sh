#!/usr/bin/env bash
# Builds the sample game's data folder from samples/demo:
# build-sample.sh <build folder> <output folder>. See build-game.sh, which
# does it for any game's sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
out=${2:?output folder}
exec "$root/scripts/build-game.sh" --build "$build" "$root/samples/demo" "$out"
