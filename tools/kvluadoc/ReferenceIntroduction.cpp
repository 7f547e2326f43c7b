/*
 * Supplies the opening chapter of the Lua API reference as one constant Markdown text. Nothing is
 * computed: each call returns the same string, and referenceOfTheEngine in kvluadoc's main puts it
 * into ReferenceInput::introduction before the reference is written. The tables and numbers
 * restate engine behaviour in prose and are not derived from the registrations, so whoever changes
 * that behaviour has to change this text as well.
 */
#include "kvluadoc/ReferenceIntroduction.h"

namespace kv::luadoc {

// The string is returned by value, so the caller owns it. An edit, even of a space or a line
// break, changes the generated reference, and `kvluadoc --check` then exits with 1 until the
// committed file is written again.
std::string referenceIntroduction()
{
    // The raw literal begins with the heading right after the opening parenthesis, so no blank
    // line comes first, and it ends without a line break. Quotes and backslashes need no escape,
    // but a closing parenthesis directly followed by a double quote would end the literal early;
    // `setHex("FF8000")` is fine because its quote comes before the parenthesis. In the colour
    // section FF is 255/255 = 1.0, halved to 0.5, and 80 is 128/255, about 0.502, halved to about
    // 0.25; doubling at drawing brings both back.
    return R"(## What the engine calls

The engine calls the scripts' global functions by name. It calls these by itself:

| function | when the engine calls it | when it is missing |
|---|---|---|
| `system_script_precompilation()` | once, right after every script file has loaded | an Error line in the log; the game goes on |
| `system_reset()` | right after `system_script_precompilation` | the game does not start (exit status 2) |
| `game_start()` | once, when the game loop begins; scenes and saves load only from calls it queues | "Scene initialization SCRIPT crashed." in the log and on the terminal; the game ends at once with exit status 0 (so does an error raised in it) |
| `game_close_window()` | after the window's close button was pressed (queued, runs after the frame) | an Error line; the window stays open: only the scripts decide to quit |
| `close_game_through_the_tack_manager()` | when the desktop session, SIGTERM or SIGINT (Ctrl+C) ends the game (queued); the game ends after it either way | an Error line |
| `game_window_ncactivate(active)` | in a window, when it becomes active (`"true"`) or inactive (`"false"`), also when it is minimized or restored, and before `game_close_window` | an Error line |
| `game_window_alt_enter()` | when Alt+Enter is pressed | an Error line |
| `system_event_exit_alt_f4()` | when Alt+F4 is pressed | an Error line |
| `game_broken_save_file(path)` | when `game:dir_build()` finds a save file it cannot read | an Error line |

And these, once the scripts have named them:

| handler | named by | when the engine calls it | when it is not named |
|---|---|---|---|
| the loading handlers | `game.onStartProgress`, `game.onProgress`, `game.onInitialize`, `game.onFinishProgress` | while `game:load` loads a scene or `game:restore` a save: at the start, as it goes, once the data is in, at the end | an Error line such as "Event [game.onStartProgress] not initialized" |
| the reload handlers | `game.onStartReload`, `game.onFinishReload` | before and after the display device is made again (`game:recreateWindow()`, a device that was lost) | an Error line such as "Event [game.onStartReload] NOT initialized" |
| a timer's | `timer:setEvent(6, name)`, `timer:setEvent(15, name)` | 6 (onAction) each time its period is over, 15 (onRelease) when a timer that ran out is removed; with the timer | nothing |
| a sound's | `sound:setEvent(13, name)`, `sound:setEvent(14, name)` | 13 (onPlay) when it starts, 14 (onStop) when it ends by itself or by its envelope (not by `stop`); with the sound | nothing |
| the world's | `world:setEvent(7, name)` .. `world:setEvent(10, name)` | the camera's object under the pointer: 7 onActionOver, 8 onActionOut, 9 onActionLayerOver, 10 onActionLayerOut | nothing |
| a button's | `input.button.onOpenMainMenu = "name"` and the other `on...` texts | when the virtual button fires (queued) | nothing |
| any | `sendEvent(name, ...)`, `call(name, ...)` | queued after the frame, or at once | an Error line |

## Colours are doubled

A 2D item's `color` multiplies its picture by twice its value: 0.5 shows the picture as it
is, 1.0 twice as bright (clamped), 0.25 at half. `Color:setHex` and `Color:setInt` halve
red, green and blue for that reason: `setHex("FF8000")` gives 0.5, 0.25, 0 and shows that
colour as it is. Alpha is not doubled.

## What a restore ends

`game:restore` first ends the running game, as a new game would: every scene with its
objects and their sounds, every timer (global and system: start again after the restore
those the game needs), the quests; the global variables go back to the values their
packages hold. Then it reads the save: the globals the scripts had assigned, the scenes
and their objects, the clocks, the input's state (the cursor, the buttons' texts), the
world's event slots and `game.onStartProgress`, `onProgress` and `onFinishProgress`. 2D
items and the global sounds of `soundManager` are not part of a save: they stay as they are.)";
}

} // namespace kv::luadoc
