#!/usr/bin/env bash
# Builds a game's data folder from its sources with the project's own tools:
#
#   scripts/build-game.sh [--build <build folder>] <game sources> <output folder>
#
# The sources hold data.txt (the package rules), the folders its rules name
# (scripts/*.lua and the rest), variable stores in their text form (*.vars,
# compiled by kvvars to .ptxt4 beside themselves), an optional game.ini and
# an optional shaders/ folder of shader assembly, one source per program key
# (assembled by kvshader into shaders.0050); without it the game gets the
# engine's default shader package, which the build makes from the templates
# in the project's shaders/ folder. The sources may also hold the files the
# game reads beside itself rather than from its packages: cursor/pointer.png,
# the hardware cursor, and .texture/default/, the loose textures (the splash
# screen splash_screen.dds, and those the scripts import); both folders are
# copied as they are, and a game without its own cursor or splash gets the
# default ones, made by kvimage: a 32-pixel arrow and a black picture. The
# output holds the packages, data.txt, game.ini, those files and a copy of
# the game executable: run ./game there. The build folder (--build, else
# $KV_BUILD_DIR, else build-release) must hold the game, the tools kvpack,
# kvvars, kvshader and kvimage, and the default shader package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KV_BUILD_DIR:-$root/build-release}
if [ "${1:-}" = "--build" ]; then
  build=${2:?build folder after --build}
  shift 2
fi
if [ $# -ne 2 ]; then
  echo "usage: build-game.sh [--build <build folder>] <game sources> <output folder>" >&2
  exit 2
fi
source=$(cd "$1" 2>/dev/null && pwd) || { echo "build-game.sh: no game sources at $1" >&2; exit 1; }
out=$2

if [ ! -f "$source/data.txt" ]; then
  echo "build-game.sh: $source has no data.txt, the rules that name the game's packages" >&2
  exit 1
fi
for program in src/game tools/kvpack/kvpack tools/kvvars/kvvars tools/kvshader/kvshader tools/kvimage/kvimage; do
  if [ ! -x "$build/$program" ]; then
    echo "build-game.sh: $build/$program is not built (scripts/build.sh release game_tools)" >&2
    exit 1
  fi
done
if ! compgen -G "$source/shaders/*.asm" >/dev/null && [ ! -f "$build/shaders/shaders.0050" ]; then
  echo "build-game.sh: $build/shaders/shaders.0050 is not built (scripts/build.sh release shader_package)" >&2
  exit 1
fi
# The output is made afresh, so nothing of an earlier build lingers; a folder
# that holds something else is never removed.
if [ -e "$out" ] && [ -n "$(ls -A "$out" 2>/dev/null)" ] && ! { [ -f "$out/data.txt" ] && [ -f "$out/game" ]; }; then
  echo "build-game.sh: $out holds files of no game build; give a new or empty folder" >&2
  exit 1
fi
rm -rf "$out"
mkdir -p "$out"

# The variable stores are compiled in a staging copy of the sources, so
# nothing is written into the source tree.
staging="$out/.staging"
cp -r "$source" "$staging"
while IFS= read -r -d '' vars; do
  "$build/tools/kvvars/kvvars" build "$vars" "${vars%.vars}.ptxt4"
done < <(find "$staging" -name '*.vars' -print0)
"$build/tools/kvpack/kvpack" --quiet "$staging" "$out"
rm -rf "$staging"
if compgen -G "$source/shaders/*.asm" >/dev/null; then
  "$build/tools/kvshader/kvshader" --quiet "$source/shaders" "$out"
else
  cp "$build/shaders/shaders.0050" "$out/shaders.0050"
fi
cp "$build/src/game" "$out/game"
if [ -f "$source/game.ini" ]; then
  cp "$source/game.ini" "$out/game.ini"
fi
# The files read beside the game: the game's own first, the defaults where
# it has none.
for folder in cursor .texture; do
  if [ -d "$source/$folder" ]; then
    cp -r "$source/$folder" "$out/$folder"
  fi
done
if [ ! -f "$out/cursor/pointer.png" ]; then
  "$build/tools/kvimage/kvimage" pointer 32 "$out/cursor/pointer.png"
fi
if [ ! -f "$out/.texture/default/splash_screen.dds" ]; then
  "$build/tools/kvimage/kvimage" solid 64 64 FF000000 "$out/.texture/default/splash_screen.dds"
fi
