#!/usr/bin/env bash
# Runs the sample game in a user folder of its own on Mesa's software
# rasterizer and passes when it did what it should and exited with 0, its
# log free of Error lines the guide does not name as expected
# (docs/making-a-game.md, the table headed "Error or SysError line").
#
#   scripts/check-sample.sh --newcomer [build folder]
#       The README's first command, scripts/run-sample.sh, as a newcomer
#       runs it: from an empty build folder (default build-newcomer; the
#       compiler cache may serve it), no sound device, in a window on a
#       virtual X server (xvfb-run), played as a newcomer plays it: at the
#       title screen a click on "New game", on the quay Esc, back at the
#       title a click on "Quit" (xdotool), each step once the game's log
#       shows it is ready for it.
#   scripts/check-sample.sh <build folder>
#       The sample's tour (the start [script] start = tour, in a user.ini
#       of a run folder of its own that links to the build's sample, whose
#       folder stays as it is) that folder's target sample_data built,
#       headless, its sound mixed by the audio thread into a file through
#       SDL's disk driver (the ThreadSanitizer build's whole-game run): the
#       landmarks of a whole run in its log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
newcomer=no
if [ "${1:-}" = "--newcomer" ]; then
  newcomer=yes
  shift
fi
build=${1:-}
if [ "$newcomer" = yes ]; then
  build=${build:-$root/build-newcomer}
  # The newcomer's game opens a window: on a virtual X server of its own,
  # which ends with this script.
  if [ -z "${KV_NEWCOMER_XVFB:-}" ]; then
    exec env KV_NEWCOMER_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" --newcomer "$build"
  fi
elif [ -z "$build" ] || [ ! -x "$build/sample-data/game" ]; then
  echo "usage: check-sample.sh --newcomer [build folder] | check-sample.sh <build folder with sample-data/game>" >&2
  exit 2
fi
[ "$newcomer" = yes ] || build=$(cd "$build" && pwd)
home=$(mktemp -d)
trap '[ -n "${KEEP_HOME:-}" ] || rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
game_environment=(LIBGL_ALWAYS_SOFTWARE=1 XDG_DATA_HOME="$home/data"
                  XDG_RUNTIME_DIR="$home/run" XDG_CACHE_HOME="$home/cache")
# A build's run may use the tests' cache of Mesa's shaders (scripts/test-all.sh
# names it); the newcomer starts cold, as a newcomer does.
if [ "$newcomer" = no ] && [ -n "${KV_TEST_CACHE_DIR:-}" ]; then
  mkdir -p "$KV_TEST_CACHE_DIR"
  game_environment+=(MESA_SHADER_CACHE_DIR="$KV_TEST_CACHE_DIR/mesa_shader_cache")
fi

# A run that stalls is stopped well inside its CI stage's budget, by SIGABRT:
# the game's crash report writes the stack of the thread it reaches into
# the log, which is shown below with the rest of the log.
run_seconds=${KV_SAMPLE_SECONDS:-150}
if [ "$newcomer" = yes ]; then
  run_seconds=${KV_SAMPLE_SECONDS:-540} # the build comes first
fi
bounded=(timeout --signal=ABRT --kill-after=20 "$run_seconds")

# The game's log (its folder is named after the game's title, or "Game"
# before the title is known): every game.log under the run's user folder,
# one after the other.
game_log_text() {
  find "$home/data" -name game.log -exec cat {} + 2>/dev/null || true
}
# How many lines of the game's log hold the text.
logged_count() {
  game_log_text | grep -cF -- "$1" || true
}

status=0
if [ "$newcomer" = yes ]; then
  rm -rf "$build"
  # The game's caches go to the newcomer's own folder; the compiler's stays
  # where it is (ccache would follow XDG_CACHE_HOME too).
  compiler_cache=$(ccache --get-config cache_dir 2>/dev/null || true)
  env "${game_environment[@]}" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KV_BUILD_DIR="$build" \
    ${compiler_cache:+CCACHE_DIR="$compiler_cache"} \
    "${bounded[@]}" "$root/scripts/run-sample.sh" > "$home/output.txt" 2>&1 &
  runner=$!
  what="scripts/run-sample.sh"
  # The player's steps, each once the game's log shows it is ready for it;
  # every wait ends with the run (the timeout above bounds it).
  stopped=""
  wait_for() { # <text> [how many lines must hold it]
    local wanted=${2:-1}
    while [ "$(logged_count "$1")" -lt "$wanted" ]; do
      kill -0 "$runner" 2>/dev/null || return 1
      sleep 0.1
    done
  }
  # xdotool on the game's window, the display's one visible window.
  on_window() {
    xdotool search --onlyvisible --name . windowfocus --sync %1 "$@" > /dev/null 2>&1
  }
  # The title's menu (scripts/adventure_title.lua): its rows' place and size
  # on the 1024 x 768 virtual screen, which the window shows pixel for pixel.
  title_script="$root/samples/demo/scripts/adventure_title.lua"
  read -r menu_x menu_y menu_width menu_height menu_pitch < <(
    grep -m1 "^local MENU_X, MENU_Y, MENU_WIDTH, MENU_HEIGHT, MENU_PITCH *=" "$title_script" |
      sed 's/.*=//; s/,/ /g')
  # The pointer onto a row until the game lights its item, then a click.
  click_row() { # <row> <item name>
    local x=$((menu_x + menu_width / 2)) y=$((menu_y + $1 * menu_pitch + menu_height / 2))
    local lit="adventure: $2 lit under the pointer" before
    before=$(logged_count "$lit")
    while [ "$(logged_count "$lit")" -le "$before" ]; do
      kill -0 "$runner" 2>/dev/null || return 1
      # From beside the item onto it: the game sees the pointer come in.
      on_window mousemove --window %1 $((x - menu_width)) "$y" || true
      on_window mousemove --window %1 "$x" "$y" || true
      local tries=0
      while [ "$(logged_count "$lit")" -le "$before" ] && [ "$tries" -lt 30 ]; do
        kill -0 "$runner" 2>/dev/null || return 1
        sleep 0.1
        tries=$((tries + 1))
      done
    done
    on_window click 1
  }
  # The menu's rows: the title line tells how many ("..., <n> menu items"),
  # else the script's list; "Quit" is the last.
  menu_rows() {
    local rows
    rows=$(game_log_text | grep -o "adventure: the title screen shows .*, [0-9]* menu items" |
           tail -n 1 | grep -o "[0-9]* menu items" | grep -o "[0-9]*" || true)
    [ -n "$rows" ] || rows=$(grep -c '^ *{ name = "adventure_' "$title_script")
    echo "$rows"
  }
  title="adventure: the title screen shows The Lighthouse Keeper"
  if [ -z "${menu_pitch:-}" ]; then
    stopped="the title's menu geometry was not found in $title_script"
  elif ! wait_for "$title"; then
    stopped="the title screen never showed"
  elif ! click_row 0 adventure_new_game; then
    stopped="\"New game\" was not clicked"
  elif ! wait_for "adventure: the quay is ready"; then
    stopped="the quay was never ready"
  elif ! on_window key Escape || ! wait_for "$title" 2 || ! wait_for "adventure: Esc, back to the title screen"; then
    stopped="Esc did not bring the title screen back"
  elif ! click_row $(($(menu_rows) - 1)) adventure_quit; then
    stopped="\"Quit\" was not clicked"
  fi
  wait "$runner" || status=$?
else
  # The build's sample in a run folder of its own, playing the tour.
  sample="$home/sample"
  "$root/scripts/sample-run-folder.sh" "$build" "$sample" tour
  env "${game_environment[@]}" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$home/sound.raw" \
    "${bounded[@]}" "$sample/game" > "$home/output.txt" 2>&1 || status=$?
  what="$build/sample-data/game"
fi

log=$(find "$home/data" -name game.log -print -quit 2>/dev/null || true)
fail() {
  # CI shows the end of a stage's output: the game's log comes first, then
  # what the process printed (a sanitizer's report ends there), then why.
  if [ -n "$log" ]; then
    echo "--- the last lines of the game's log ($log) ---" >&2
    tail -n 40 "$log" >&2
    # The run's folder goes with the script; its whole log stays beside the
    # build for whoever looks into the failure.
    cp "$log" "$build/check-sample-failed.log" 2>/dev/null &&
      echo "--- the whole log: $build/check-sample-failed.log ---" >&2
  fi
  cp "$home/output.txt" "$build/check-sample-failed-output.txt" 2>/dev/null || true
  echo "--- the last lines of $what (all of it: $build/check-sample-failed-output.txt) ---" >&2
  tail -n 60 "$home/output.txt" >&2
  # A sanitizer's report is long: its first lines (the kind of fault and
  # the first frames of each stack) say the most.
  if grep -q "^WARNING: ThreadSanitizer\|^==[0-9]*==ERROR: \|DEADLYSIGNAL" "$home/output.txt"; then
    echo "--- the sanitizer's report, its first lines ---" >&2
    grep -m1 -A40 "^WARNING: ThreadSanitizer\|^==[0-9]*==ERROR: \|DEADLYSIGNAL" "$home/output.txt" |
      grep -v "^ *#[0-9]* 0x[0-9a-f]* in \(std::\|__\)" | head -n 40 >&2
  fi
  echo "check-sample: $1" >&2
  exit 1
}
[ "$newcomer" = no ] || [ -z "$stopped" ] || fail "the newcomer's play stopped: $stopped"
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] ||
  fail "$what did not end within $run_seconds s (exit code $status)"
[ "$status" -eq 0 ] || fail "$what ended with exit code $status"
[ -n "$log" ] || fail "the game wrote no log"
# Error and SysError lines: only those the guide names as expected in a
# clean run (its table's lines, <...> standing for any text).
unexpected=$(python3 - "$root/docs/making-a-game.md" "$home/data" <<'PYTHON'
import os
import re
import sys

patterns = []
in_table = False
with open(sys.argv[1], encoding="utf-8") as guide:
    for line in guide:
        line = line.rstrip("\n")
        if line.startswith("| Error or SysError line |"):
            in_table = True
            continue
        if not in_table or line.startswith("|---"):
            continue
        if not line.startswith("| `") or "` |" not in line:
            break
        text = line[3:line.index("` |", 3)]
        parts = re.split(r"<[^>]*>", text)
        patterns.append(re.compile(".+".join(re.escape(part) for part in parts) + r"\Z"))
logs = [os.path.join(folder, "game.log") for folder, _, files in os.walk(sys.argv[2]) if "game.log" in files]
for path in logs:
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            for label in (" Error    | ", " SysError | "):
                at = line.find(label)
                if at >= 0:
                    error = line[at + len(label):].rstrip("\r\n")
                    if not any(pattern.match(error) for pattern in patterns):
                        print(error)
                    break
PYTHON
)
[ -z "$unexpected" ] || fail "the game's log has Error lines the guide does not name: $(echo "$unexpected" | head -n 5)"
if [ "$newcomer" = yes ]; then
  # The newcomer's play: the title, the quay and the title again, and the
  # game ended by its own "Quit".
  for landmark in "Enter game loop mode" "Unchanged 2D frames are not drawn again" \
                  "adventure: the title screen shows The Lighthouse Keeper" \
                  "adventure: clicked adventure_new_game" "Scene objects created" \
                  "adventure: the quay is ready, click where the visitor should go" \
                  "adventure: Esc, back to the title screen" "adventure: clicked adventure_quit" \
                  "adventure: the player quits" "Exit from game."; do
    [ "$(logged_count "$landmark")" -gt 0 ] || fail "the game's log has no \"$landmark\""
  done
  echo "check-sample: the newcomer reached the quay and quit from the title, exit code 0 ($what)"
  exit 0
fi
for landmark in "Enter game loop mode" "Unchanged 2D frames are not drawn again" "Scene lights created" \
                "Scene light [lighthouse.lamp] made from its stored record" \
                "Scene objects created" "Scene sprites created" \
                "log():demo: restored true" "log():demo: your turn:" \
                "log():demo: screen desk of 1, its actions drawer and spr:letter, under the pointer 0" \
                "log():demo: the editor added note true, 3 actions, colour 8522AA, grid shown 1" \
                "log():demo: the pointer is over the desk's drawer" \
                "log():demo: the player's turn is over" "log():demo: done after" "Exit from game." \
                " Cannot create static trigger [door]: physics scene not found" \
                "log():demo: trigger door true, switched on false; the gate's model trigger true" \
                "log():demo: aim from the lamp true, 1.000 from the cube, 0.250 below the lamp" \
                "log():demo: the lamp's light is a Light at time of day" \
                "log():demo: the lamp's smoke is a Particle, visible true, paused false" \
                "Particle [smoke] (lighthouse_smoke): first frame drawn" \
                "Model data [keeper] allocated" "Model data [crate] allocated" "Model data [lantern] allocated" \
                "Model data [sea] allocated" "Model data [cube] allocated" "Connected reflection for sea:water (sea)" \
                "Model data [door] allocated" "Model data [stair_lamp] allocated" \
                "Instancing group of 2 models formed with [crate_" "log():options: keeper hidden true, shown again true" \
                "log():demo: the keeper walks along the quay, placed true" "log():demo: the keeper walked " \
                "log():demo: at push the keeper idles by his rule, playing [idle]" \
                "log():demo: the keeper turned his head to the visitor " \
                "log():demo: at low details the keeper walked " "Pause particle [lantern.smoke] (lighthouse_smoke)" \
                "log():demo: the lantern's light is a Light" "Register shadows caster [cube] (cube)" \
                "Register shadows caster [keeper] (keeper)" "Register shadows receiver [quay] (quay)" \
                "log():demo: chart Sprite with 4 elements, route shown true, visible true" \
                "Show sprite element [chart.route] (chart)" \
                "Assign camera position to screen [chart]" \
                "log():demo: in 2d the camera stands 0.000 from the pier" \
                "log():demo: the automatic camera follows the keeper to the quay, teleported true, in a camera area true" \
                "log():demo: the automatic camera changed 3 times" \
                "log():demo: camera words played true" "log():demo: the scripted camera stands at the tower" \
                "log():demo: saved during the blend true" "log():demo: the scripted camera blended to the quay" \
                "log():demo: the tower's ambience auto#amb@snd=sea plays" "log():demo: the tower's ambience faded out" \
                "log():demo: camera cut played true" "log():demo: the cut stands at the sea" \
                "log():demo: the stairs lamp is hidden from the tower (the door still)" \
                "log():demo: the stairs lamp is drawn from the tower (the door animating)" \
                "log():demo: the stairs lamp is hidden from the tower (facing away)" \
                "log():demo: rain shown true" "Rain [lighthouse] drew drops in" \
                "log():demo: guide of 2 chapters, 2 pages in the first, headed [The quay], page 1 says: The keeper's walk starts at the quay." \
                "log():demo: rain hidden true" "Rain [lighthouse] released" \
                "Detected scene bounds:" "Generate rain for bounds:" "Prepare rain map render tracer (1x1)..." \
                "rain map progress = 100%" "Rain map render tracer is DONE" \
                "Stream save not possible in release exe" "Can't save rain data [lighthouse] to file [" \
                "Fail to generate rain map" "log():demo: rain map asked for true" \
                "log():demo: animations shared true, " \
                "log():demo: animation group [villager_tom.] holds villager_tom.stay" \
                "log():demo: objects: keeper keeper, 2 elements, first body, 1 action(s), first talk; crate_01 crate, 2 elements, first box, 1 action(s), first open" \
                "log():demo: the keeper says his line, 2.00 seconds" \
                "log():demo: lip-sync tracks 2, first keeper\\hello, none at 0: Invalid INDEX" \
                "log():demo: the keeper's lips moved for " \
                "log():demo: the lantern hangs from the keeper's right hand, linked true" \
                "and the lantern with him, now" "log():demo: the visitor waves true" \
                "log():demo: animation callback from visitor: wave" \
                "Object [keeper] footstep sound [fs_default(male)l_##]" \
                "Object [keeper] footstep sound [fs_default(male)r_##]" \
                "log():demo: the title panel faded in on the game clock" \
                "log():demo: the keeper gets a Controller true on the quay, placed true, standing stand, running false" \
                "log():demo: the keeper's aim at the lamp true, 0.200 from him" \
                "log():demo: the keeper turns to {lamp} true" \
                "log():demo: the keeper's walk to {lamp} is about to end (keeper)" \
                "log():demo: the keeper's walk to {lamp} ended, onMoveDone (keeper), facing the lamp true" \
                "log():demo: the keeper walks to quay_end true" \
                "log():demo: the keeper's rules play [stride] as he walks" \
                " Try to walk model [keeper] without physics: Movement encoder failed" \
                "log():demo: the keeper's walk to quay_end is about to end (keeper)" \
                "log():demo: the keeper gets a new controller true" \
                "log():demo: the keeper idles between [idle] and [look] true" \
                "log():demo: on the timer the keeper walks true" \
                "log():demo: on the timer the keeper plays [walk] again"; do
  grep -qF -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
# The path grid under the visitor, the teleport points he leaves on the
# quay, and the keeper whom the follow mode puts on one of them 2 to 10 from
# him, before and after a save and restore.
for landmark in "log():demo: the visitor is the main character, on the path grid on the quay true" \
                "log():demo: on the tower's roof the visitor is on the path grid false" \
                "log():demo: the visitor stands on the quay's open ground for its teleport points, on the path grid true" \
                "log():demo: the visitor left teleport points on the quay and is back in his place, on the path grid true" \
                "log():demo: restored with the teleport points true"; do
  grep -qF -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
for placed in "from the visitor[[:space:]]*$" "from the visitor after the restore"; do
  distance=$(grep -o "log():demo: the keeper's follow mode placed him [0-9.]* $placed" "$log" | head -n 1 |
             grep -o '[0-9][0-9.]*' | head -n 1 || true)
  awk -v d="${distance:-0}" 'BEGIN { exit !(d >= 2 && d <= 10) }' ||
    fail "the follow mode did not place the keeper near the visitor ($placed): $(grep -o "log():demo: the keeper[^\"]*visitor.*" "$log" | tail -n 2 | tr '\n' ' ')"
done
# The boat: sent to the buoy just ahead on its heading it tells both of its
# events; sent behind, the turn it cannot make without a body ends its
# controller.
for landmark in "log():demo: the visitor is a boat, moored true, controller true, sent to the buoy 0.200 ahead true" \
                "log():demo: the boat visitor is about to reach the buoy" \
                "log():demo: the boat visitor reached the buoy" \
                "log():demo: the boat reached the buoy (before true) and is sent behind true" \
                " Try to walk model [visitor] without physics: Movement encoder failed" \
                "log():demo: sent behind, the boat lost its controller at its first turn"; do
  grep -qF -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
# The telescope, the player's turn's second part: the main character with a
# position controller within its limits; with no key pressed it stays in
# its place, and the cube is the main character again after it.
for landmark in "Model data [telescope] allocated" \
                "log():demo: the telescope gets a Controller true, limits 1 0.5 0, placed true" \
                "log():demo: the telescope's turn: the arrow keys slide it, main character true, it stands at x 0.00 y 0.00" \
                "log():demo: the telescope's turn is over, it stands at x 0.00 y 0.00, the cube is the main character again"; do
  grep -qF -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
# The lighthouse quest: selected, its event run one command per request
# with a call holding the rest, saved, changed and restored (the label shows
# what came back), then its locked door rattled open by the door's mode.
for landmark in "Build quest [lighthouse]" "log():demo: quest begins true" \
                "log():quest: var_set for [] (lighthouse_visited, 1, )" "log():quest: call for [] (, , )" \
                "log():demo: the quest label shows before the save: quest [lighthouse], door state 0 mode [locked], handle action 0, stack holding commands" \
                "log():demo: the quest label shows changed: quest [lighthouse], door state 5 mode [open], handle action 0, stack empty" \
                "log():demo: the quest label shows restored: quest [lighthouse], door state 0 mode [locked], handle action 0, stack holding commands" \
                "log():quest: sound_play for [] (click01, , )" "log():quest: state_set for [] (door, 1, )" \
                "log():demo: quest action open on the locked door true" \
                "log():quest: state_test for [door] (door, 0, )" "log():quest: mode_set for [door] (door, unlocked, )" \
                "log():demo: quest action open on the unlocked door true" \
                "log():quest: door_move for [door] (door, open, )" \
                "log():demo: the quest label shows opened: quest [lighthouse], door state 1 mode [unlocked], handle action 0, stack empty"; do
  grep -qF -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
# The keeper's greeting, the scene's main dialog, once the paths are over:
# "speaker" stands for the keeper, the handlers log every event, the first
# phrase moves the camera and has the keeper say keeper\hello until his
# voice ends, the second calls dlg_foo and waves until a timer
# skips it into its skip program, the third waits until a stop plays "#end";
# a save and restore after it brings back its aliases and handlers.
for landmark in "log():demo: dialog keeper.greeting of 1 labels, 4 phrases; speaker alias true, plays true" \
                "log():demo: dialog [keeper.greeting] started" "log():demo: dialog [keeper.greeting] phrase 1 started" \
                "look(visitor)" "camera(1 [3 cam_quay *keeper])" \
                "log():demo: dialog [keeper.greeting] subtitle keeper\\hello shown" \
                "Dialog: Stopped voice [keeper.greeting.hello]" \
                "log():demo: dialog [keeper.greeting] subtitle keeper\\hello hidden" \
                "log():demo: dlg_foo(keeper.greeting, keeper, bar, keeper)" "anim([wave])" \
                "log():demo: the timer skips phrase 2: true" "anim([idle])" \
                "log():demo: dialog [keeper.greeting] phrase 3 started" \
                "log():demo: the third phrase still waits; the dialog stops true" \
                "log():demo: dialog [keeper.greeting] phrase 4 started" \
                "log():demo: dlg_foo(keeper.greeting, keeper, end, nil)" \
                "log():demo: dialog [keeper.greeting] program 5 finished" "log():demo: dialog [keeper.greeting] finished" \
                "log():demo: saved after the dialog true" "log():demo: restored after the dialog true" \
                "log():demo: the restored dialog [] of 1, phrase -2, handlers onStarted=dialog_started onFinished=dialog_finished onPhraseStarted=dialog_phrase_started onPhraseFinished=dialog_phrase_finished onSubtitleStarted=dialog_subtitle_on onSubtitleFinished=dialog_subtitle_off" \
                "log():demo: the restored speaker alias aims at the visitor true"; do
  grep -qF -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
# The keeper speaks the greeting's voice keeper\hello, its recording and lip
# track packed from voice/keeper/ and anims/keeper/.
for refusal in "Fail to create morph [keeper\\hello]" "Can't play voice [keeper\\hello]"; do
  if grep -qF -- "$refusal" "$log"; then
    fail "the keeper did not speak the dialog's voice: $(grep -m1 -F -- "$refusal" "$log")"
  fi
done
if grep -qF "Can't find game object with name [speaker]" "$log"; then
  fail "the restored dialog lost its speaker alias"
fi
# The models' action items under the pointer: the crate's lid and the door's
# handle take it (the camera announces them) and have an outline on the
# screen; the handle switched off by the quest lets it go and has none.
for landmark in "log():demo: the pointer on crate_01's open at [0-9]*,[0-9]*: under the pointer crate_01's open, outline shown true" \
                "log():demo: the pointer on door's handle at [0-9]*,[0-9]*: under the pointer door's handle, outline shown true" \
                "log():demo: the door's handle switched off at [0-9]*,[0-9]*: under the pointer nothing, outline shown false" \
                "log():demo: the door's handle switched on again at [0-9]*,[0-9]*: under the pointer door's handle, outline shown true" \
                "log():demo: the camera is over World's crate_01, action open" \
                "log():demo: the camera is over World's door, action handle" \
                "log():demo: the action items were shown under the pointer, 2 of 2 answered"; do
  grep -q -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
# The title's name is laid out in the "console" font kvfont made.
grep -q "log():demo: the title name is [1-9][0-9]* wide in the console font" "$log" ||
  fail "the title name was not laid out: \"$(grep -o "log():demo: the title name[^\"]*" "$log" | head -n 1)\""
if grep -qF 'Can`t find font [' "$log"; then
  fail "a font is missing: $(grep -m1 -F 'Can`t find font [' "$log")"
fi
# The title screen is built from its description in the globals.
for landmark in "log():demo: the title screen came from variables: true, 31 items" \
                "log():demo: the title_start label sits on title_start, "; do
  grep -qF -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
# The cursor marker follows the pointer by its attachment; the title
# screen's list scrolls by its knob, dragged to the bottom; its sparks are
# an effect made outside the scene, emitted from a mask.
for landmark in "log():demo: the cursor marker follows the pointer true" \
                "log():demo: the list's knob set up true" \
                "log():demo: the list of 20 entries can scroll, 354 units down" \
                "log():demo: the list's knob grabbed, following the pointer true" \
                "log():demo: the list reached its end, its first entry at y -44" \
                "log():demo: the list's knob let go at y 502" \
                "log():demo: the title's sparks drawn at order 2 from a mask of power 0.01, emitted from 120,116"; do
  grep -qF -- "$landmark" "$log" || fail "the game's log has no \"$landmark\""
done
# The title screen's "save name" button is there to be clicked; nobody types
# in a run without a player (tests/app/SampleSaveNameTest types through it).
grep -qF -- "log():demo: the save name button waits for a click" "$log" ||
  fail "the game's log has no \"log():demo: the save name button waits for a click\""
# The rain map generator sees the cube and the sea from above.
if grep -q "Rain map segment \[0_0\] is empty" "$log"; then
  fail "the scene's models drew nothing into the rain map"
fi
# The keeper's controller walks him on his stride's root motion toward the
# end of the quay and is let go of where its steering would need a body:
# within 1.2 (distance_near) of the aim, having walked, his Object left
# without one.
gone=$(grep -o "log():demo: the keeper's controller is gone [0-9.]* from quay_end, having walked [0-9.]*, control nil" "$log" | head -n 1 || true)
left=$(echo "$gone" | grep -o 'gone [0-9.]*' | grep -o '[0-9][0-9.]*' || true)
walked=$(echo "$gone" | grep -o 'walked [0-9.]*' | grep -o '[0-9][0-9.]*' || true)
awk -v l="${left:-9}" -v w="${walked:-0}" 'BEGIN { exit !(l <= 1.2 && w > 1) }' ||
  fail "the keeper's controller was not let go of near the end of the quay: \"$gone\""
# A save while the keeper strides, restored a second later: the restored
# controller walks on from where the save found him, and its events (the
# walk about to end, the release without a body) are told once, after the
# restore.
restored_at=$(grep -nF "log():demo: restored during the keeper's walk true" "$log" | head -n 1 | cut -d: -f1 || true)
[ -n "$restored_at" ] && grep -qF "log():demo: saved during the keeper's walk true" "$log" &&
  grep -qF "log():demo: after the restore the keeper walks on [stride]" "$log" ||
  fail "the keeper's walk was not saved and restored: $(grep -o "log():demo: [a-z]* during the keeper's walk.*" "$log" | tr '\n' ' ')"
for once in "log():demo: the keeper's walk to quay_end is about to end (keeper)" \
            " Try to walk model [keeper] without physics: Movement encoder failed"; do
  lines=$(grep -nF -- "$once" "$log" | cut -d: -f1 || true)
  [ "$(echo "$lines" | grep -c .)" -eq 1 ] && [ "$lines" -gt "$restored_at" ] ||
    fail "\"$once\" is not told once after the restore (lines $(echo $lines))"
done
# The keeper's walk moves him, by its root motion: along the quay at the
# start, and again on the quay once the options have turned the details
# down (his bones then skinned on the processor).
for walked in "the keeper walked [0-9.]* from his start" "at low details the keeper walked [0-9.]* from the quay's point"; do
  distance=$(grep -o "log():demo: $walked" "$log" | head -n 1 | grep -o '[0-9][0-9.]*' | head -n 1 || true)
  awk -v d="${distance:-0}" 'BEGIN { exit !(d > 0.01) }' ||
    fail "the keeper did not walk: \"$(grep -o "log():demo: $walked" "$log" | head -n 1)\""
done
# The keeper's lips follow his line for as long as it lasts, and the voice
# and its track agree on its length.
lip_frames=$(grep -o "log():demo: the keeper's lips moved for [0-9]* frames" "$log" | grep -o '[0-9][0-9]*' | head -n 1 || true)
[ "${lip_frames:-0}" -gt 0 ] || fail "the keeper's lips did not move with his line"
if grep -q "Lip file .* has DIFFERENT durations" "$log"; then
  fail "the keeper's voice and lip-sync track differ: $(grep -m1 "DIFFERENT durations" "$log")"
fi
# His look turns his head to the visitor as he passes: the head stands
# turned by a good many degrees, not by the slight sway it has on its own.
turn=$(grep -o "log():demo: the keeper turned his head to the visitor [0-9.]* degrees" "$log" | head -n 1 |
       grep -o '[0-9][0-9.]*' | head -n 1 || true)
awk -v t="${turn:-0}" 'BEGIN { exit !(t > 5) }' ||
  fail "the keeper's head did not turn: \"$(grep -o "log():demo: the keeper turned his head[^\"]*" "$log" | head -n 1)\""
# The restored scene's waypoints find their live objects again by name.
if grep -q "Can't push WP" "$log"; then
  fail "the waypoints lost a live object: $(grep -m1 "Can't push WP" "$log")"
fi
# A save and a restore bring every model's record back: each restored record
# (pose, flag words, element flags and levels of detail) is one that was
# saved, the placed models' among them. The lists go to grep as here-strings:
# a grep -q that stops at its first match would leave a pipe's writer to a
# broken pipe, which pipefail reports as a failure.
restored=$(grep -o 'Model \[[^]]*\] restored: .*' "$log" | sed 's/ restored: / /' | sort -u || true)
saved=$(grep -o 'Model \[[^]]*\] saved: .*' "$log" | sed 's/ saved: / /' | sort -u || true)
for model in cube sea door stair_lamp keeper crate_01 crate_02 crate_03 lantern telescope; do
  grep -qF "Model [$model] " <<< "$restored" || fail "the model [$model] was not restored"
done
while IFS= read -r record; do
  [ -z "$record" ] || grep -qxF -- "$record" <<< "$saved" ||
    fail "a restored model's record differs from every saved one: $record"
done <<< "$restored"
# The villager is drawn again and again, always under the same link.
villager_links=$(grep -o 'Random character \[villager#1\] drawn as \[[^]]*\] (object [0-9]*)' "$log" |
                 sed 's/.*(object \([0-9]*\))/\1/' || true)
[ "$(printf '%s\n' "$villager_links" | grep -c .)" -ge 3 ] ||
  fail "the villager was not drawn again at least three times"
[ "$(printf '%s\n' "$villager_links" | sort -u | grep -c .)" -eq 1 ] ||
  fail "the villager changed links: $(printf '%s ' $villager_links)"
if [ "$newcomer" = no ] && [ ! -s "$home/sound.raw" ]; then
  fail "no sound reached SDL's disk driver"
fi
echo "check-sample: the sample ran to its end and exited with 0 ($what)"
