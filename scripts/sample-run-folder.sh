#!/usr/bin/env bash
# Makes a run folder for a built sample, so that the start chosen in its
# user.ini (read after game.ini) goes with the run and nothing is written
# into the build's own sample folder: links to the build's sample data, the
# executable as a hard link (or a copy; the game finds its data beside the
# path it was started from) and the run's user.ini.
#
#   scripts/sample-run-folder.sh <build folder with sample-data/game> <new folder> <start>
set -euo pipefail
build=${1:?build folder}
folder=${2:?run folder}
start=${3:?start (tour, adventure, ...)}
mkdir "$folder"
for entry in "$build/sample-data/"* "$build/sample-data/".[!.]*; do
  [ -e "$entry" ] || continue
  case "$(basename "$entry")" in
    game|user.ini) ;;
    *) ln -s "$entry" "$folder/" ;;
  esac
done
ln "$build/sample-data/game" "$folder/game" 2>/dev/null || cp "$build/sample-data/game" "$folder/game"
printf '[script]\nstart = %s\n' "$start" > "$folder/user.ini"
