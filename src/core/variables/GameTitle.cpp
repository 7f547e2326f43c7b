/*
 * Reads the title and the Close text from the globals tree and shapes them for the user folder and
 * the window. The folder name goes through 8-bit text: setGameTitle reads the title,
 * gameFolderName cleans and converts it, and the path table stores it. readWindowTexts takes wide
 * text straight to UTF-8 instead. Both need the globals tree to exist first.
 */
#include "core/variables/GameTitle.h"

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/util/TextEncoding.h"
#include "core/variables/VariablesCore.h"
#include "platform/text/CodePage.h"

namespace kv {
namespace {

// A variable below the globals root; null when it is missing (reported by
// the lookup). Null, and false, without a globals tree.
const ScriptVariable* systemVariable(VariablesCore& core, const char* path, bool& haveGlobals)
{
    ScriptVariable* const root = core.globals().root();
    // Tells a missing tree from a missing variable, since both give null.
    haveGlobals = root != nullptr;
    return root ? root->get(path) : nullptr;
}

void reportMissingGlobals()
{
    logger().error("\n\nCan't find script variable [%s.%s]", "globals", GAME_TITLE_VARIABLE);
}

std::string toUtf8(std::u16string_view text)
{
    return text.empty() ? std::string() : wideToMultiByte(text, platform::CODE_PAGE_UTF8);
}

// A window text from a variable, read wide so no character is lost.
std::string windowText(VariablesCore& core, const char* path, const char* fallback)
{
    bool haveGlobals = false;
    const ScriptVariable* const cell = systemVariable(core, path, haveGlobals);
    const std::string text = cell ? toUtf8(cell->asWideText()) : std::string();
    return text.empty() ? fallback : text;
}

} // namespace

std::string readGameTitle(VariablesCore& core)
{
    bool haveGlobals = false;
    const ScriptVariable* const cell = systemVariable(core, GAME_TITLE_VARIABLE, haveGlobals);
    if (!haveGlobals)
        reportMissingGlobals();
    const std::string title = cell ? cell->asText() : std::string();
    return title.empty() ? DEFAULT_GAME_TITLE : title;
}

std::string gameFolderName(std::string_view title)
{
    std::string name(title);
    // Works on the 8-bit text before conversion: "A:B" becomes "A B". The cast keeps letters from
    // 0x80 up out of the control range where char is signed.
    for (char& c : name) {
        if (c == ':' || c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20))
            c = ' ';
    }
    name = toUtf8(name.empty() ? std::u16string() : multiByteToWide(name));
    // Tested after conversion, so a failed conversion, which comes back empty, gets the default
    // too. "." and ".." would name the current and the parent folder.
    if (name.empty() || name == "." || name == "..")
        return DEFAULT_GAME_TITLE;
    return name;
}

std::string gameWindowTitle(std::string_view title)
{
    const std::string text = toUtf8(title.empty() ? std::u16string() : multiByteToWide(title));
    return text.empty() ? DEFAULT_GAME_TITLE : text;
}

void setGameTitle(VariablesCore& core, PathTable& paths)
{
    // Without this return, readGameTitle would answer the default and overwrite whatever the path
    // slot holds.
    if (!core.globals().root()) {
        reportMissingGlobals();
        return;
    }
    paths.set(PATH_GAME_TITLE, gameFolderName(readGameTitle(core)));
}

WindowTexts readWindowTexts(VariablesCore& core)
{
    // One check for both texts gives one log entry; windowText ignores haveGlobals and would fall
    // back without reporting the tree.
    if (!core.globals().root()) {
        reportMissingGlobals();
        return {DEFAULT_GAME_TITLE, DEFAULT_CLOSE_TEXT};
    }
    return {windowText(core, GAME_TITLE_VARIABLE, DEFAULT_GAME_TITLE),
            windowText(core, CLOSE_TEXT_VARIABLE, DEFAULT_CLOSE_TEXT)};
}

} // namespace kv
