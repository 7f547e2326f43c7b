// The 2D layer with 500 items over 20 textures (100 of them through a mask,
// 50 turned, 50 with a drop shadow) on the render core's null device: one
// frame's update and drawing, reporting the draw groups the layer hands the
// batch and the draw calls that reach the device per frame; and finding the
// item under the pointer among 500 items that all take the pointer.
#include "BenchRenderHost.h"
#include "core/script/EventSlots.h"
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "core/path/PathTable.h"
#include "kvimage/TextureFixtures.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/device/VideoCore.h"
#include "render/frame/RenderCore.h"
#include "render/resource/texture/TextureManager.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameHost.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace kv;
using namespace kv::platform;

constexpr int32_t ITEM_COUNT = 500;
constexpr int32_t TEXTURE_COUNT = 20;
constexpr int32_t MASKED_COUNT = 100;
constexpr int32_t TURNED_COUNT = 50;
constexpr int32_t SHADOWED_COUNT = 50;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

// The game around the layer: the pointer in a class that lets items take
// it, a clock that moves a frame per update, no scripts.
class BenchStillFrameHost final : public StillFrameHost {
public:
    int32_t inputClass() const override { return 2; }
    int32_t cameraMode() const override { return 6; }
    float cursorX() const override { return pointerX; }
    float cursorY() const override { return pointerY; }
    bool mouseButtonsSwapped() const override { return false; }
    CurrentTime currentTime() const override { return time; }
    lua_State* scriptState() const override { return nullptr; }
    bool eventsBlocked() const override { return false; }
    void printCallSite() override {}
    bool lowDetail() const override { return false; }
    bool blurEnabled() const override { return true; }
    int32_t textureQuality() const override { return 0; }

    const CurrentTime& step()
    {
        time.game.delta = FRAME_SECONDS;
        time.game.time += FRAME_SECONDS;
        time.world = time.game;
        time.real = time.game;
        return time;
    }

    float pointerX = 0.0f;
    float pointerY = 0.0f;
    CurrentTime time;
};

// Twenty small pictures in the loose textures folder of a game folder of
// their own, imported by name.
class BenchPictures {
public:
    BenchPictures()
        : folder(std::filesystem::temp_directory_path()
              / ("kv_stillframe_bench_" + std::to_string(std::random_device {}())))
    {
    }
    ~BenchPictures()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    BenchPictures(const BenchPictures&) = delete;
    BenchPictures& operator=(const BenchPictures&) = delete;

    static std::string name(int32_t index) { return "bench_picture_" + std::to_string(index); }

    // The game's work folder (under which the loose folders lie), before
    // the render core starts.
    void placeGame(PathTable& paths) const { paths.set(PATH_WORK_FOLDER, folder.string()); }

    // Writes the pictures where the game keeps loose textures; true when
    // every one is registered with the core's textures.
    bool import(const PathTable& paths, TextureManager& textures) const
    {
        const std::filesystem::path loose(paths.get(PATH_LOOSE_TEXTURES));
        // Nothing is written outside the bench's own folder.
        if (loose.string().rfind(folder.string(), 0) != 0)
            return false;
        std::error_code error;
        std::filesystem::create_directories(loose, error);
        ImageBuffer picture = quadrantPicture(32, 32);
        const std::string png = encodedPicture(picture, IMAGE_FORMAT_PNG);
        for (int32_t i = 0; i < TEXTURE_COUNT; ++i) {
            std::ofstream file(loose / (name(i) + ".png"), std::ios::binary);
            file.write(png.data(), static_cast<std::streamsize>(png.size()));
            file.close();
            if (!textures.registerExternal(name(i) + ".png", true))
                return false;
        }
        return true;
    }

    const std::filesystem::path folder;
};

// A render core on the null device with the game's 2D layer.
struct LayerFrame {
    bench::BenchRenderHost host;
    VideoCore video;
    StillFrameCore* layer = nullptr;
    NullSystem* system = nullptr;
    std::unique_ptr<RenderCore> render;
    BenchStillFrameHost game;
    BenchPictures pictures;

    bool open()
    {
        pictures.placeGame(host.paths);
        auto made = std::make_unique<StillFrameCore>();
        layer = made.get();
        render = std::make_unique<RenderCore>(video, host, host.resources, std::move(made));
        video.connect(host, *render);
        const VideoHostFacts facts {PROCESSOR_ARCHITECTURE_AMD64, 1,
            GfxDisplayMode {1920, 1080, 60, GFX_FORMAT_X8R8G8B8}, 1920, 1080};
        video.start(facts, [this]() -> std::unique_ptr<GfxSystem> {
            auto opened = std::make_unique<NullSystem>();
            system = opened.get();
            system->log().setEnabled(false);
            return opened;
        });
        VideoSettings settings;
        settings.windowMode = 1;
        settings.res_width = 1024;
        settings.res_height = 768;
        video.currentSettings() = settings;
        if (!video.initialize() || !render->initialize() || !render->allocate_device() || !layer->data()
            || !pictures.import(host.paths, render->textures()))
            return false;
        layer->setHost(&game);
        return true;
    }
    ~LayerFrame()
    {
        if (render)
            render->release();
    }
    StillFrameData& data() { return *layer->data(); }
};

// 500 items in a grid of 25 x 20 cells over the virtual screen, in five
// order values, each showing one of the twenty pictures.
bool fillLayer(StillFrameData& data, bool hoverable)
{
    for (int32_t i = 0; i < ITEM_COUNT; ++i) {
        StillFrameScriptDataItem* item = data.create(("item_" + std::to_string(i)).c_str());
        if (!item)
            return false;
        item->setRectangle(static_cast<float>(i % 25) * 40.0f, static_cast<float>(i / 25) * 38.0f, 36.0f, 34.0f);
        item->order = i % 5;
        if (!item->loadImage(BenchPictures::name(i % TEXTURE_COUNT).c_str()))
            return false;
        if (i < MASKED_COUNT && !item->loadMask("procwhitemap"))
            return false;
        if (i >= MASKED_COUNT && i < MASKED_COUNT + TURNED_COUNT)
            item->angle = 30.0f;
        if (i >= MASKED_COUNT + TURNED_COUNT && i < MASKED_COUNT + TURNED_COUNT + SHADOWED_COUNT) {
            item->shadowDx = 4.0f;
            item->shadowDy = 4.0f;
            item->shadowColour = ARGBColor {0.0f, 0.0f, 0.0f, 0.5f};
        }
        if (hoverable && !item->events.set(S_EVENT_ON_MOUSE_OVER, "over", StillFrameScriptDataItem::TYPE_NAME,
                             item->name().c_str()))
            return false;
    }
    return true;
}

void BM_StillFrameUpdateAndRender(benchmark::State& state)
{
    LayerFrame frame;
    if (!frame.open() || !fillLayer(frame.data(), false)) {
        state.SkipWithError("no layer");
        return;
    }
    for (auto _ : state) {
        frame.layer->update(frame.game.step());
        if (!frame.layer->render(0)) {
            state.SkipWithError("render failed");
            break;
        }
    }
    // One more frame counted: the groups the passes made and the draws the
    // device took.
    frame.data().collectDrawRecords(0);
    state.counters["draw_groups"] = static_cast<double>(frame.data().drawGroups().size());
    size_t records = 0;
    for (const StillFrameData::DrawGroup& group : frame.data().drawGroups())
        records += group.records.size();
    state.counters["records"] = static_cast<double>(records);
    frame.system->log().clear();
    frame.system->log().setEnabled(true);
    (void)frame.layer->render(0);
    state.counters["draw_calls"] = static_cast<double>(frame.system->log().count("drawPrimitive")
        + frame.system->log().count("drawIndexedPrimitive"));
    frame.system->log().setEnabled(false);
    state.counters["items"] = static_cast<double>(frame.data().count());
}

void BM_StillFramePickUnderPointer(benchmark::State& state)
{
    LayerFrame frame;
    if (!frame.open() || !fillLayer(frame.data(), true)) {
        state.SkipWithError("no layer");
        return;
    }
    int32_t step = 0;
    int64_t found = 0;
    for (auto _ : state) {
        // A point that walks the screen, over items and between them.
        frame.game.pointerX = static_cast<float>((step * 37) % 1024);
        frame.game.pointerY = static_cast<float>((step * 53) % 768);
        ++step;
        StillFrameScriptDataItem* item = frame.data().pick();
        found += item ? 1 : 0;
        benchmark::DoNotOptimize(item);
    }
    state.counters["hit_share"] = static_cast<double>(found) / static_cast<double>(step > 0 ? step : 1);
}

BENCHMARK(BM_StillFrameUpdateAndRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StillFramePickUnderPointer)->Unit(benchmark::kMicrosecond);

} // namespace
