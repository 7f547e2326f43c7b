#!/usr/bin/env bash
# Configures and builds one configuration:
#   release   optimised, with line tables for crash reports; warnings as errors
#   sanitize  AddressSanitizer + UndefinedBehaviorSanitizer at -O1 (clang), with
#             the fuzz targets
#   tsan      ThreadSanitizer, for the code where threads meet
# Build folders are build-<configuration> at the project root, or
# $KV_BUILD_DIR when it is set.
#
#   scripts/build.sh <configuration> [target...] [-DNAME=VALUE...]
#
# Targets name what to build (everything when none is given, the tests and
# benchmarks included); -D options go to CMake's configuration. JOBS=N
# limits the build to N jobs at a time (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
shift || true

case "$config" in
  release)  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON) ;;
  # clang, so that the one sanitized build of the engine carries libFuzzer's
  # coverage too: its tests run here and its fuzz targets in scripts/fuzz.sh.
  # At -O1 the sanitized tests run a quarter faster than at -O0.
  sanitize) export CC=clang-14 CXX=clang++-14
            flags=(-DCMAKE_BUILD_TYPE=Debug -DKV_WERROR=ON -DKV_SANITIZE=ON -DKV_FUZZ=ON -DKV_BUILD_BENCH=OFF
                   "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1") ;;
  tsan)     flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON -DKV_TSAN=ON -DKV_BUILD_BENCH=OFF) ;;
  *) echo "unknown configuration: $config (release, sanitize or tsan)" >&2; exit 2 ;;
esac

targets=()
for argument in "$@"; do
  case "$argument" in
    -*) flags+=("$argument") ;;
    *) targets+=(--target "$argument") ;;
  esac
done

jobs=${JOBS:-$(nproc)}
case "$jobs" in
  '' | *[!0-9]* | 0) echo "JOBS must be a positive number of jobs, not '$jobs'" >&2; exit 2 ;;
esac

# The compiler cache keys files by their paths relative to the project, so
# two build folders (a newcomer's fresh one beside the usual one) share it.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

build=${KV_BUILD_DIR:-$root/build-$config}
# A folder configured with another compiler (the sanitized build was GCC
# once) keeps it in CMake's cache; start its configuration afresh.
if [ -n "${CXX:-}" ] && [ -f "$build/CMakeCache.txt" ]; then
  cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  if [ -n "$cached" ] && [ "$(readlink -f "$cached")" != "$(readlink -f "$(command -v "$CXX")")" ]; then
    echo "build.sh: $build was configured with $cached; configuring it again with $CXX" >&2
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
fi
cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs" "${targets[@]}"
