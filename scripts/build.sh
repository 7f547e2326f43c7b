#!/usr/bin/env bash
# Configures and builds one configuration: `release` (warnings as errors) or
# `sanitize` (AddressSanitizer + UndefinedBehaviorSanitizer). Build folders are
# build-<configuration> at the project root.
#
#   scripts/build.sh <configuration> [target...] [-DNAME=VALUE...]
#
# Targets name what to build (everything when none is given, the tests and
# benchmarks included); -D options go to CMake's configuration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
shift || true

case "$config" in
  release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON) ;;
  sanitize) flags=(-DCMAKE_BUILD_TYPE=Debug -DKV_WERROR=ON -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF) ;;
  *) echo "unknown configuration: $config (release or sanitize)" >&2; exit 2 ;;
esac

targets=()
for argument in "$@"; do
  case "$argument" in
    -*) flags+=("$argument") ;;
    *) targets+=(--target "$argument") ;;
  esac
done

build="$root/build-$config"
cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
