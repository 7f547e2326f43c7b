// Screen-action data: the .as file and the text source, read as the game
// reads them. What a reader takes is then used as the frame does: the hit
// test over every screen at a few cells, asking a world that answers every
// name, and the lookups by name; the data written again must read back.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/stream/MemoryStream.h"
#include "kvactions/ActionsFileWriter.h"
#include "ui/SceneActionData.h"
#include "ui/ScreenActionWorld.h"

#include <cstring>
#include <memory>
#include <string>

namespace kv::fuzz {
namespace {

// A world in which every object has a state, the screen sprite exists and
// its element names come from the action names' own text.
class OpenWorld final : public ScreenActionWorld {
public:
    int32_t objectAction(const char* object) override { return static_cast<int32_t>(std::strlen(object) % 3) - 1; }
    bool hasScreenSprite(const char* sprite) override { return sprite[0] != 'n'; }
    int32_t findElement(const char* sprite, const char* element) override
    {
        (void)sprite;
        return element[0] == 'o' ? 0 : -1;
    }
    bool isElementShown(const char* sprite, int32_t index) override
    {
        (void)sprite;
        return index == 0;
    }
    int32_t isElementVisible(const char* sprite, const char* prefix) override
    {
        (void)sprite;
        return static_cast<int32_t>(std::strlen(prefix) % 3) - 1;
    }
};

// The frame's use of the data, and a check that it still holds its promises.
void useActionData(const KvSceneActionData& data)
{
    OpenWorld world;
    for (int32_t s = 0; s < data.screenCount(); ++s) {
        const ActionScreen& screen = data.screen(s);
        if (screen.name[NAME_CAPACITY - 1] != '\0')
            __builtin_trap();
        for (const int32_t cell : {0, 37, 255}) {
            const int32_t hit = screen.hitTest(cell, cell % 192, &world);
            if (hit < -1 || hit >= screen.actionCount())
                __builtin_trap();
            (void)screen.hitTest(cell, cell, nullptr);
        }
        for (const ScreenAction& action : screen.items) {
            if (action.name[NAME_CAPACITY - 1] != '\0')
                __builtin_trap();
            if (action.name[0] != '\0' && screen.findAction(action.name) < 0)
                __builtin_trap();
        }
        if (screen.name[0] != '\0' && data.findScreen(screen.name) != s)
            __builtin_trap();
    }
    MemoryStream written;
    if (data.write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    std::unique_ptr<KvSceneActionData> again;
    if (loadSceneActionData(written, again) != written.size())
        __builtin_trap();
}

tools::ActionFields seedAction(const char* name, int32_t order, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    tools::ActionFields action;
    action.name = name;
    action.order = order;
    action.helpX = 40;
    action.helpY = 700;
    action.red = 0.92156863f;
    action.fillCells(x0, y0, x1, y1);
    return action;
}

// A desk screen with a drawer hotspot, as a scene's close-up holds one.
tools::ActionDataFields seedFields()
{
    tools::ActionDataFields data;
    data.screens.push_back(
        tools::ActionScreenFields{"desk", {}, {seedAction("spr:drawer=open", 3, 30, 20, 80, 60)}, {}});
    return data;
}

} // namespace

void fuzzScreenActionFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvSceneActionData> data;
    const int32_t result = loadSceneActionData(stream, data);
    if ((result < 0) != (data == nullptr))
        __builtin_trap();
    if (data)
        useActionData(*data);
}

void fuzzScreenActionText(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    KvSceneActionData data;
    (void)data.readText(stream, "fuzz");
    useActionData(data);
}

int32_t writeScreenActionFileSeed(DataStream& out)
{
    return tools::writeActionData(out, seedFields());
}

int32_t writeScreenActionTextSeed(DataStream& out)
{
    const std::string text = tools::printActionSource(seedFields());
    return out.write(text.data(), static_cast<int32_t>(text.size()));
}

} // namespace kv::fuzz
