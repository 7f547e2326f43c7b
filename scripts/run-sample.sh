#!/usr/bin/env bash
# Sets up everything, builds the engine and the data tools the sample needs
# (not the tests or benchmarks), builds the sample game's data and runs the
# game on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" release game kvpack kvvars kvshader kvimage kvmesh kvmaterial kvsound kvmovie
"$root/scripts/build-sample.sh" "$root/build-release" "$root/sample-data"
exec "$root/sample-data/game" "$@"
