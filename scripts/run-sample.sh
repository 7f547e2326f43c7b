#!/usr/bin/env bash
# Sets up everything, builds the engine, the data tools and the sample
# game's data (the one target sample_data, not the tests or benchmarks) and
# runs the game on it: the adventure "The Lighthouse Keeper", from its title
# screen (game.ini's [script] start; a user.ini beside the game with
# start = tour runs the engine's tour instead). The build folder is
# build-release, or $KV_BUILD_DIR;
# JOBS=N limits the build to N jobs at a time. Arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
build=${KV_BUILD_DIR:-$root/build-release}
KV_BUILD_DIR="$build" "$root/scripts/build.sh" release sample_data
exec "$build/sample-data/game" "$@"
