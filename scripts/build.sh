#!/usr/bin/env bash
# Configures and builds one configuration: `release` (warnings as errors) or
# `sanitize` (AddressSanitizer + UndefinedBehaviorSanitizer). Build folders are
# build-<configuration> at the project root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
shift || true

case "$config" in
  release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON) ;;
  sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DKV_WERROR=ON -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF) ;;
  *) echo "unknown configuration: $config (release or sanitize)" >&2; exit 2 ;;
esac

build="$root/build-$config"
cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
