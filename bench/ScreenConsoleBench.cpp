// The on-screen console's display step with 40 lines, on a render core over
// the null device with a kvfont font: each frame a new record arrives and
// every line is laid out again from the log's newest records, as the step
// does while the console is shown.
#include "BenchRenderHost.h"
#include "core/log/Logger.h"
#include "core/resource/FontData.h"
#include "core/image/ImageFile.h"
#include "core/path/PathTable.h"
#include "kvfont/FontMetricsWriter.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/device/VideoCore.h"
#include "render/frame/RenderCore.h"
#include "ui/ScreenConsole.h"
#include "ui/StillFrameCore.h"

#include "render/resource/texture/TextureManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace kv;
using namespace kv::platform;

// Times ScreenConsole::render with a new log record before each call. ConsoleFrame assembles what
// the console needs: a host, a video core on NullSystem, a render core owning the StillFrameCore
// layer, and a font made from a header in memory and a picture on disk. Its open() must succeed
// before the console is used. The benchmark then shows the console, fills the log, renders once
// untimed and starts the loop, failing if the error count rises during it.
constexpr int32_t LINE_COUNT = 40;
constexpr int32_t RECORDS_BEFORE = 200;

bool addFont(FontData& fonts, const char* name)
{
    MemoryStream file;
    // The stream must be back at its start, because loadHeader below reads the header from the
    // same stream.
    if (writeFontHeader(file, fontHeaderOf(simpleTestFont(10.0f, 20.0f))) < 0 || file.setPosition(0) != 0)
        return false;
    ResourceEntry* entry = fonts.findOrCreate(name, false);
    if (!entry)
        return false;
    // The header comes from memory and not through a package, so the entry's unavailable flag is
    // cleared by hand before loading.
    entry->slot().clearFlags(SLOT_UNAVAILABLE);
    return entry->slot().loadHeader(&file);
}

// The font's picture, white, in the loose textures folder of a game folder
// of the bench's own.
class FontPicture {
public:
    // Only picks a name, with a random suffix to keep runs apart; import creates the folder.
    FontPicture()
        : folder(std::filesystem::temp_directory_path()
              / ("kv_console_bench_" + std::to_string(std::random_device {}())))
    {
    }
    ~FontPicture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    FontPicture(const FontPicture&) = delete;
    FontPicture& operator=(const FontPicture&) = delete;

    bool import(const PathTable& paths, TextureManager& textures) const
    {
        const std::filesystem::path loose(paths.get(PATH_LOOSE_TEXTURES));
        // Searching backwards from position 0 tests for a prefix. If the loose textures path does
        // not start with this object's folder, import gives up before it creates or writes
        // anything.
        if (loose.string().rfind(folder.string(), 0) != 0)
            return false;
        std::error_code error;
        std::filesystem::create_directories(loose, error);
        ImageBuffer picture = solidPicture(64, 64, 0xFFFFFFFF);
        const std::string png = encodedPicture(picture, IMAGE_FORMAT_PNG);
        std::ofstream file(loose / "console.png", std::ios::binary);
        file.write(png.data(), static_cast<std::streamsize>(png.size()));
        // Closing flushes the picture to disk before the texture manager is told about it.
        file.close();
        return textures.registerExternal("console.png", true);
    }

    const std::filesystem::path folder;
};

// Members are destroyed in reverse order: the render core goes first, then the video core and
// host, then the picture's folder, and the log last, so the log outlives all that may write to it.
struct ConsoleFrame {
    ScopedLogger log;
    FontPicture picture;
    bench::BenchRenderHost host;
    VideoCore video;
    // Not owned: it points into the layer handed to the render core and is valid only as long as
    // that core keeps it.
    StillFrameCore* layer = nullptr;
    std::unique_ptr<RenderCore> render;

    bool open()
    {
        // The work folder is set first, since import later checks that the loose textures path
        // lies under the picture's folder.
        host.paths.set(PATH_WORK_FOLDER, picture.folder.string());
        auto made = std::make_unique<StillFrameCore>();
        layer = made.get();
        render = std::make_unique<RenderCore>(video, host, host.resources, std::move(made));
        // The render core is built with a reference to the video core, so the link back can only
        // be made once both exist.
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
        // The order matters: the font and picture are added through the render core's managers
        // after the device is allocated. The console pointer is tested here, which lets the
        // benchmark dereference it unchecked.
        return video.initialize() && render->initialize() && render->allocate_device() && layer->console()
            && addFont(render->fonts(), "console") && picture.import(host.paths, render->textures());
    }
    // The render core is released while the video core and host it was built on still exist;
    // render is null if open never ran.
    ~ConsoleFrame()
    {
        if (render)
            render->release();
    }
};

void BM_ConsoleStepOf40Lines(benchmark::State& state)
{
    ConsoleFrame frame;
    if (!frame.open()) {
        state.SkipWithError("no console");
        return;
    }
    ScreenConsole& console = *frame.layer->console();
    // With 200 records logged before the first render, all 40 lines have a record to show from the
    // start.
    console.show(LINE_COUNT - 1);
    for (int32_t i = 0; i < RECORDS_BEFORE; ++i)
        frame.log->append(i % LOG_CHANNEL_COUNT, i % 4,
            ("record " + std::to_string(i) + " of the bench's log").c_str());
    // One untimed render keeps first-use work out of the loop. The error count is read after it,
    // because the records above cycle through levels 0 to 3 and may themselves count as errors.
    console.render();
    const int32_t errorsBefore = frame.log->errorCount();
    int64_t frames = 0;
    for (auto _ : state) {
        frame.log->append(LOG_CHANNEL_GENERAL, LOG_INFO, "a new record for this frame");
        console.render();
        ++frames;
    }
    // Only the bench's own records: the step itself logs nothing.
    state.counters["records"] = static_cast<double>(frame.log->recordCount());
    if (frame.log->errorCount() > errorsBefore)
        state.SkipWithError(frame.log->lastText().c_str());
    state.SetItemsProcessed(frames * LINE_COUNT);
}
BENCHMARK(BM_ConsoleStepOf40Lines)->Unit(benchmark::kMicrosecond);

} // namespace
