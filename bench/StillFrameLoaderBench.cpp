// A 2D screen of 100 items built from its description in a variable: each
// row with the white map, its rectangle, colour, placement, order, two
// handlers and a show effect, on the render core's null device.
#include "BenchRenderHost.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/device/VideoCore.h"
#include "render/frame/RenderCore.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameVariableLoader.h"
#include "core/variables/ScriptVariable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

namespace {

using namespace kv;
using namespace kv::platform;

// Fills a script variable with a column-wise screen description once, then times the loader
// turning it into items. LoaderLayer brings up a render core and keeps a pointer to the layer
// whose data receives the items. That data exists only after open() succeeds, and it is emptied
// with the clock paused before each pass, so each pass builds onto an empty screen.
constexpr int32_t ROW_COUNT = 100;

// The render core on the null device: textures for the items to load.
struct LoaderLayer {
    // Declared ahead of render so that they are destroyed after it: the render core is constructed
    // from both.
    bench::BenchRenderHost host;
    VideoCore video;
    // Borrowed: render receives the owning pointer, so this is good only while render lives.
    StillFrameCore* layer = nullptr;
    std::unique_ptr<RenderCore> render;

    bool open()
    {
        auto made = std::make_unique<StillFrameCore>();
        // Taken before the move below, which leaves made empty.
        layer = made.get();
        render = std::make_unique<RenderCore>(video, host, host.resources, std::move(made));
        video.connect(host, *render);
        const VideoHostFacts facts {PROCESSOR_ARCHITECTURE_AMD64, 1,
            GfxDisplayMode {1920, 1080, 60, GFX_FORMAT_X8R8G8B8}, 1920, 1080};
        video.start(facts, []() -> std::unique_ptr<GfxSystem> {
            auto opened = std::make_unique<NullSystem>();
            opened->log().setEnabled(false);
            return opened;
        });
        VideoSettings settings;
        settings.windowMode = 1;
        settings.res_width = 1024;
        settings.res_height = 768;
        video.currentSettings() = settings;
        // The order matters, and the chain stops at the first failure. The data is tested last
        // because the benchmark dereferences it without another check.
        return video.initialize() && render->initialize() && render->allocate_device() && layer->data();
    }
    ~LoaderLayer()
    {
        // Runs after a failed open() too; render is null only if open() never got as far as making
        // it.
        if (render)
            render->release();
    }
};

// The columns of the description, ROW_COUNT cells each.
void describe(ScriptVariable& screen)
{
    ScriptVariable& sf = screen.appendChild("sf", VARIABLE_2D_ARRAY);
    // Adds one column under sf, with cells item_0 to item_99 whose numbers come from value(row).
    // Both helpers fill ROW_COUNT cells, so that a row has a cell in every column.
    const auto numbers = [&sf](const char* key, auto value) {
        ScriptVariable& column = sf.appendChild(key, VARIABLE_ARRAY);
        for (int32_t row = 0; row < ROW_COUNT; ++row)
            column.appendChild("item_" + std::to_string(row)).setNumber(value(row));
    };
    const auto texts = [&sf](const char* key, const char* value) {
        ScriptVariable& column = sf.appendChild(key, VARIABLE_ARRAY);
        for (int32_t row = 0; row < ROW_COUNT; ++row)
            column.appendChild("item_" + std::to_string(row)).setText(value);
    };
    texts("name", "item_");
    numbers("tag", [](int32_t row) { return static_cast<float>(row); });
    texts("image", "procwhitemap");
    for (const char* key : {"u", "v"})
        numbers(key, [](int32_t) { return 0.0f; });
    for (const char* key : {"du", "dv", "image_dx", "image_dy"})
        numbers(key, [](int32_t) { return 64.0f; });
    // A grid of ten by ten: row 37 lands at x 700, y 210. The last row ends at 996 by 694, inside
    // the 1024 x 768 set in open().
    numbers("x", [](int32_t row) { return static_cast<float>(row % 10) * 100.0f; });
    numbers("y", [](int32_t row) { return static_cast<float>(row / 10) * 70.0f; });
    numbers("dx", [](int32_t) { return 96.0f; });
    numbers("dy", [](int32_t) { return 64.0f; });
    // Cycles through 0 to 4, so twenty rows share each value.
    numbers("order", [](int32_t row) { return static_cast<float>(row % 5); });
    numbers("r", [](int32_t) { return 0.3f; });
    texts("rgb", "FF8040");
    texts("onOver", "over");
    texts("onUp", "clicked");
    numbers("show", [](int32_t) { return 0.5f; });
}

void BM_StillFrameImageCreate(benchmark::State& state)
{
    LoaderLayer frame;
    if (!frame.open()) {
        state.SkipWithError("no layer");
        return;
    }
    ScriptVariable screen("screen", VARIABLE_ARRAY);
    describe(screen);
    StillFrameData& data = *frame.layer->data();
    StillFrameVariableLoader loader(data);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the items of earlier passes would pile up and the count below would grow
        // with the iterations.
        data.clear();
        state.ResumeTiming();
        if (!loader.createAll(screen)) {
            state.SkipWithError("a row failed");
            break;
        }
    }
    state.counters["items"] = static_cast<double>(data.count());
    state.SetItemsProcessed(state.iterations() * ROW_COUNT);
}
BENCHMARK(BM_StillFrameImageCreate)->Unit(benchmark::kMicrosecond);

} // namespace
