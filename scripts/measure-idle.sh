#!/usr/bin/env bash
# How much of a core the sample game uses while it sits idle: it runs the
# built sample's tour ([script] start = tour, in a user.ini of a run folder
# of its own that links to the build's sample) headless (SDL's offscreen video, whose swap never waits for a
# display) and reads the process's CPU time from /proc when its log says the
# player's turn begins and when it says the turn is over (ten seconds without
# input, the scene on screen). The whole run's figures come from
# /usr/bin/time. Fails when the idle share is above the limit.
#
#   scripts/measure-idle.sh <build folder with sample-data/game> [limit in % of a core, default 30]
set -euo pipefail
build=${1:-}
limit=${2:-30}
if [ -z "$build" ] || [ ! -x "$build/sample-data/game" ]; then
  echo "usage: measure-idle.sh <build folder with sample-data/game> [limit %]" >&2
  exit 2
fi
build=$(cd "$build" && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
# The build's sample in a run folder of its own, playing the tour.
"$(dirname "$0")/sample-run-folder.sh" "$build" "$home/sample" tour
env SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${LP_NUM_THREADS:-2}" SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$home/data" \
  XDG_RUNTIME_DIR="$home/run" XDG_CACHE_HOME="$home/cache" \
  /usr/bin/time -f "%e %U %S" -o "$home/time.txt" timeout 180 "$home/sample/game" > "$home/output.txt" 2>&1 &
timer=$!
ticks=$(getconf CLK_TCK)

# The game's process: under /usr/bin/time and timeout (which ends a game
# that hangs).
game=""
for _ in $(seq 1 200); do
  guard=$(pgrep -P "$timer" || true)
  [ -n "$guard" ] && game=$(pgrep -P "$guard" || true)
  [ -n "$game" ] && break
  sleep 0.05
done
[ -n "$game" ] || { echo "measure-idle: the game did not start" >&2; exit 1; }

# CPU ticks (user + system) of the game and the monotonic time, in seconds.
sample() {
  local fields
  fields=$(sed 's/^.*) //' "/proc/$game/stat" 2>/dev/null) || return 1
  set -- $fields
  echo "$(( ${12} + ${13} )) $(cut -d' ' -f1 /proc/uptime)"
}
wait_for() {
  while kill -0 "$game" 2>/dev/null; do
    log=$(find "$home/data" -name game.log -print -quit 2>/dev/null || true)
    if [ -n "$log" ] && grep -qF -- "$1" "$log"; then
      return 0
    fi
    sleep 0.02
  done
  return 1
}
wait_for "log():demo: your turn:" || { echo "measure-idle: the player's turn never began" >&2; exit 1; }
read -r cpu0 wall0 < <(sample)
wait_for "log():demo: the player's turn is over" || { echo "measure-idle: the player's turn never ended" >&2; exit 1; }
read -r cpu1 wall1 < <(sample)
wait "$timer" || { echo "measure-idle: the game failed" >&2; tail -n 20 "$home/output.txt" >&2; exit 1; }

read -r elapsed user system < "$home/time.txt"
frames=$(grep -o "done after [0-9]* frames" "$log" | grep -o "[0-9]*" || echo "?")
awk -v c0="$cpu0" -v c1="$cpu1" -v w0="$wall0" -v w1="$wall1" -v hz="$ticks" -v limit="$limit" \
    -v e="$elapsed" -v u="$user" -v s="$system" -v frames="$frames" 'BEGIN {
  idle = 100 * (c1 - c0) / hz / (w1 - w0)
  printf "whole run: %.1f s, %.1f s user + %.1f s system = %.0f%% of a core; %s frames\n", e, u, s, 100 * (u + s) / e, frames
  printf "idle (the player'"'"'s turn, %.1f s): %.1f%% of a core (limit %s%%)\n", w1 - w0, idle, limit
  exit idle <= limit ? 0 : 1
}'
