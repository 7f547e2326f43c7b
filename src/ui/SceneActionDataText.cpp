// The text source of screen-action data: screens and their actions read with
// the engine's field reader. Nothing read is lost to a later error: a broken
// action is dropped and ends its screen, and all that came before stays.
#include "core/stream/DataStream.h"
#include "core/text/TextFieldReader.h"
#include "ui/SceneActionData.h"

namespace kv {
namespace {

// Reads the actions that follow a screen line into `screen`; an action whose
// name the screen already holds is dropped, the first one read stays.
void readScreenActions(DataStream& stream, const std::string& source, ActionScreen& screen)
{
    ScreenAction action;
    while (true) {
        const ScreenActionTextResult result = readScreenActionText(stream, source, action);
        if (result == ACTION_TEXT_SKIPPED)
            continue;
        if (result != ACTION_TEXT_READ)
            return;
        const NamePosition position = screen.actionPosition(action.name);
        if (!position.found)
            (void)screen.insertAction(action);
    }
}

} // namespace

int32_t KvSceneActionData::readText(DataStream& stream, const std::string& source)
{
    std::string value;
    while (true) {
        int32_t bytes = 0;
        if (readValidData(stream, "screen", std::string(), bytes, value, source, true) != TEXT_FIELD_FOUND)
            return 0;
        ActionScreen screen(value.c_str());
        // An empty name would sort first yet could never be selected.
        const bool unnamed = screen.name[0] == '\0';
        if (unnamed)
            reportTextError(stream, source, "screen without a name: its block is dropped");
        readScreenActions(stream, source, screen);
        if (unnamed || findScreen(screen.name) >= 0) {
            screen.clear();
            continue;
        }
        (void)insertScreen(std::move(screen));
    }
}

} // namespace kv
