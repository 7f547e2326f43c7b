// The game's title, kept in the variable system.SF_ui_title of the globals.
// It names the window and the user folder (<data home>/Bellmoray/<title>);
// both fall back to "Game".
#pragma once

#include <string>
#include <string_view>

namespace kv {

class PathTable;
class VariablesCore;

inline constexpr const char* DEFAULT_GAME_TITLE = "Game";
inline constexpr const char* GAME_TITLE_VARIABLE = "system.SF_ui_title";
inline constexpr const char* DEFAULT_CLOSE_TEXT = "Exit";
inline constexpr const char* CLOSE_TEXT_VARIABLE = "system.mm_exit";

// The title as 8-bit text. Without a globals tree, logs "\n\nCan't find
// script variable [globals.system.SF_ui_title]" and answers "Game"; a
// missing or empty variable (reported by the lookup) answers "Game" too.
std::string readGameTitle(VariablesCore& core);

// The title as the user folder's name: every ':' and every character below
// 0x20 becomes a blank, and so do '/' and '\', which would split the folder;
// the result is UTF-8. A name that is empty, "." or ".." gives "Game".
std::string gameFolderName(std::string_view title);

// The title as UTF-8 for the window system.
std::string gameWindowTitle(std::string_view title);

// What the game does once its globals are read: path slot 4 becomes the
// title's folder name, so the user folder follows; without globals it stays
// "Game".
void setGameTitle(VariablesCore& core, PathTable& paths);

// The main window's texts in UTF-8: the title ("Game" unless the variable
// gives one) and the Close item (system.mm_exit, "Exit" unless it gives one).
// Without globals one "\n\nCan't find script variable" is logged.
struct WindowTexts {
    std::string title;
    std::string closeText;
};
WindowTexts readWindowTexts(VariablesCore& core);

} // namespace kv
