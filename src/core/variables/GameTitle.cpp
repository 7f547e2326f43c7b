#include "core/variables/GameTitle.h"

#include "core/log/Logger.h"
#include "core/util/TextEncoding.h"
#include "core/variables/VariablesCore.h"
#include "platform/text/CodePage.h"

namespace kv {

std::string readGameTitle(VariablesCore& core)
{
    ScriptVariable* const root = core.globals().root();
    if (!root) {
        logger().error("\n\nCan't find script variable [%s.%s]", "globals", GAME_TITLE_VARIABLE);
        return DEFAULT_GAME_TITLE;
    }
    const ScriptVariable* const cell = root->get(GAME_TITLE_VARIABLE);
    const std::string title = cell ? cell->asText() : std::string();
    return title.empty() ? DEFAULT_GAME_TITLE : title;
}

std::string gameFolderName(std::string_view title)
{
    std::string name(title);
    for (char& c : name) {
        if (c == ':' || c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20))
            c = ' ';
    }
    name = wideToMultiByte(multiByteToWide(name), platform::CODE_PAGE_UTF8);
    if (name.empty() || name == "." || name == "..")
        return DEFAULT_GAME_TITLE;
    return name;
}

std::string gameWindowTitle(std::string_view title)
{
    const std::string text = wideToMultiByte(multiByteToWide(title), platform::CODE_PAGE_UTF8);
    return text.empty() ? DEFAULT_GAME_TITLE : text;
}

} // namespace kv
