// The text source of screen-action data: screens and their actions read with
// the engine's field reader. Nothing read is lost to a later error: a broken
// action is dropped and ends its screen, and all that came before stays.
#include "core/stream/DataStream.h"
#include "core/text/TextFieldReader.h"
#include "ui/SceneActionData.h"

namespace kv {

bool ActionScreen::readText(DataStream& stream, const std::string& source)
{
    clear();
    std::string value;
    int32_t bytes = 0;
    if (readValidData(stream, "screen", std::string(), bytes, value, source, true) != TEXT_FIELD_FOUND)
        return false;
    copyString128(name, value);
    // An empty name would sort first yet could never be selected.
    if (name[0] == '\0')
        reportTextError(stream, source, "screen without a name: its block is dropped");
    ScreenAction action;
    while (true) {
        const ScreenActionTextResult result = action.readText(stream, source);
        if (result == ACTION_TEXT_SKIPPED)
            continue;
        if (result != ACTION_TEXT_READ)
            return true;
        if (!actionPosition(action.name).found)
            (void)insertAction(action);
    }
}

int32_t KvSceneActionData::readText(DataStream& stream, const std::string& source)
{
    while (true) {
        ActionScreen screen;
        if (!screen.readText(stream, source))
            return 0;
        if (screen.name[0] == '\0' || findScreen(screen.name) >= 0)
            continue;
        (void)insertScreen(std::move(screen));
    }
}

} // namespace kv
