/*
 * Checks how the game's title is read from the script variables and turned into a folder name and
 * a window title. readGameTitle falls back to "Game" when the variable is missing or empty, and
 * the two formatters do the same for an empty title. Titles are Windows-1251 bytes; both
 * formatters give UTF-8.
 */
#include "core/log/Logger.h"
#include "core/variables/GameTitle.h"
#include "core/variables/VariablesCore.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(GameTitle, WithoutGlobalsTheTitleIsGame)
{
    ScopedLogger log;
    VariablesCore core;
    EXPECT_EQ(readGameTitle(core), "Game");
    EXPECT_EQ(log->lastText(), "\n\nCan't find script variable [globals.system.SF_ui_title]");
    EXPECT_EQ(log->record(0).kind, LOG_ERROR);
}

TEST(GameTitle, TheTitleComesFromTheSystemVariable)
{
    struct Case {
        const char* what;
        bool present;
        std::string value;
        std::string title;
    };
    const Case cases[] = {
        {"plain", true, "A:B", "A:B"},
        {"empty", true, "", "Game"},
        {"missing", false, "", "Game"},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        ScopedVariablesCore core;
        ScriptVariable& system = core->globals().ensureRoot().appendChild("system", VARIABLE_ARRAY);
        if (c.present)
            system.appendChild("SF_ui_title").setText(c.value);
        EXPECT_EQ(readGameTitle(core.get()), c.title) << c.what;
        if (!c.present) {
            // Records 0 and 1 are the dashes and the cell path that open an error block; the
            // message is the third record.
            EXPECT_EQ(log->record(2).text, "Variable path [SF_ui_title] is invalid") << c.what;
        }
    }
}

TEST(GameTitle, FolderNames)
{
    struct Case {
        std::string title;
        std::string folder;
    };
    // Control characters, colons and slashes each become one space, and a trailing space stays.
    // "." and ".." would name existing folders, so they give "Game", while "..." is kept.
    const Case cases[] = {
        {"A:B", "A B"},
        {"Tab\there\x01", "Tab here "},
        {"Up/Down\\Side", "Up Down Side"},
        {"\xCC\xE0\xFF\xEA", "\xD0\x9C\xD0\xB0\xD1\x8F\xD0\xBA"}, // Windows-1251 in, UTF-8 out
        {"", "Game"},
        {"..", "Game"},
        {".", "Game"},
        {"...", "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gameFolderName(c.title), c.folder) << c.title;
}

TEST(GameTitle, WindowTitlesAreUtf8)
{
    EXPECT_EQ(gameWindowTitle("A:B"), "A:B");
    EXPECT_EQ(gameWindowTitle("\xC0"), "\xD0\x90");
    EXPECT_EQ(gameWindowTitle(""), "Game");
}

} // namespace
} // namespace kv
