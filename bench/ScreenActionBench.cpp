// Screen actions: the frame's hit test on a screen of 64 overlapping actions,
// half of them tied to sprite elements, with the availability check asked of
// every action that could win; and reading a 50-screen .as file.
#include "core/stream/MemoryStream.h"
#include "ui/SceneActionData.h"
#include "ui/ScreenActionWorld.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace kv;

// Quest states by object name and one sprite's elements, all shown.
class BenchWorld final : public ScreenActionWorld {
public:
    std::map<std::string, int32_t, std::less<>> actions;

    int32_t objectAction(const char* object) override
    {
        const auto found = actions.find(std::string_view(object));
        if (found != actions.end())
            return found->second;
        actions.emplace(object, -1);
        return -1;
    }
    bool hasScreenSprite(const char* sprite) override { return std::strcmp(sprite, "desk") == 0; }
    int32_t findElement(const char* sprite, const char* element) override
    {
        (void)sprite;
        return element[0] == 'i' ? static_cast<int32_t>(std::strlen(element)) : -1;
    }
    bool isElementShown(const char* sprite, int32_t index) override
    {
        (void)sprite;
        return index > 0;
    }
    int32_t isElementVisible(const char* sprite, const char* prefix) override
    {
        (void)sprite;
        (void)prefix;
        return 1;
    }
};

// An action named `name` covering the whole grid.
ScreenAction coveringAction(const char* name, int32_t order)
{
    ScreenAction action(name);
    action.order = order;
    for (uint32_t& word : action.grid)
        word = 0xFFFFFFFFu;
    return action;
}

void BM_ScreenActionHitTest64(benchmark::State& state)
{
    ActionScreen screen("desk");
    BenchWorld world;
    char name[32] = {};
    for (int32_t i = 0; i < 64; ++i) {
        // Rising orders in name order: every action could win, so each one
        // is asked whether it is available.
        if (i % 2 == 0)
            std::snprintf(name, sizeof(name), "spr:item%02d=on", static_cast<int>(i));
        else
            std::snprintf(name, sizeof(name), "zone:item%02d", static_cast<int>(i));
        (void)screen.insertAction(coveringAction(name, i));
        std::snprintf(name, sizeof(name), "item%02d", static_cast<int>(i));
        world.actions.emplace(name, i % 5 == 0 ? -1 : 0);
    }
    int32_t x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.hitTest(x, x % 192, &world));
        x = (x + 1) & 255;
    }
    screen.clear();
}
BENCHMARK(BM_ScreenActionHitTest64);

void BM_ScreenActionRead50Screens(benchmark::State& state)
{
    KvSceneActionData data;
    char name[32] = {};
    for (int32_t s = 0; s < 50; ++s) {
        std::snprintf(name, sizeof(name), "screen%02d", static_cast<int>(s));
        const int32_t index = data.addScreen(name);
        for (int32_t a = 0; a < 4; ++a) {
            std::snprintf(name, sizeof(name), "spot%d", static_cast<int>(a));
            (void)data.screen(index).insertAction(coveringAction(name, a));
        }
    }
    MemoryStream file;
    if (data.write(file) < 0) {
        state.SkipWithError("the .as file could not be written");
        return;
    }
    for (auto _ : state) {
        (void)file.setPosition(0);
        std::unique_ptr<KvSceneActionData> read;
        benchmark::DoNotOptimize(loadSceneActionData(file, read));
        benchmark::DoNotOptimize(read.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size());
}
BENCHMARK(BM_ScreenActionRead50Screens);

} // namespace
