#!/usr/bin/env bash
# Runs the README's first command, scripts/run-sample.sh, as a newcomer
# does: from an empty build folder (the compiler cache may serve it),
# headless (SDL's offscreen video on Mesa's software rasterizer, no sound
# device) and in a user folder of its own. Passes when the sample ran to its
# end: exit code 0 and the landmarks of a whole run in its log.
#
#   scripts/check-newcomer.sh [build folder]   (default: build-newcomer)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-newcomer}
rm -rf "$build"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"

# The game's caches go to the newcomer's own folder; the compiler's stays
# where it is (ccache would follow XDG_CACHE_HOME too).
compiler_cache=$(ccache --get-config cache_dir 2>/dev/null || true)
status=0
env ${compiler_cache:+CCACHE_DIR="$compiler_cache"} KV_BUILD_DIR="$build" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" XDG_CACHE_HOME="$home/cache" \
  "$root/scripts/run-sample.sh" > "$home/output.txt" 2>&1 || status=$?

log=$(find "$home/data" -name game.log -print -quit 2>/dev/null || true)
fail() {
  echo "check-newcomer: $1" >&2
  echo "--- the last lines of scripts/run-sample.sh ---" >&2
  tail -n 30 "$home/output.txt" >&2
  if [ -n "$log" ]; then
    echo "--- the last lines of the game's log ($log) ---" >&2
    tail -n 30 "$log" >&2
  fi
  exit 1
}
[ "$status" -eq 0 ] || fail "scripts/run-sample.sh ended with exit code $status"
[ -n "$log" ] || fail "the game wrote no log"
for landmark in "Enter game loop mode" "log():demo: restored true" "log():demo: your turn:" \
                "log():demo: the player's turn is over" "log():demo: done after" "Exit from game."; do
  grep -qF -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
echo "check-newcomer: the sample was built from an empty folder, ran to its end and exited with 0"
