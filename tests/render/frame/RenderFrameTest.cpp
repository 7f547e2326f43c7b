// The render core's life and frame on the null device, with a 2D layer that
// records what it is asked: the splash screen, the device objects allocated
// twice and released with the resource log, the render keys, the release
// of the unreferenced resources, the frame counter and manager refresh, skipped frames, the end of a game whose
// renderer cannot make its objects, and what each camera mode draws.
#include "render/device/DeviceFixture.h"
#include "render/frame/RenderLayer2D.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/pass/queue/ObjectContext.h"
#include "render/pass/queue/RenderItem.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/pass/batch/RenderSharedObjects.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureManager.h"
#include "kvimage/TextureFixtures.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Runs a RenderCore through start, frames and release, and judges it by the traces it leaves: the
// fake 2D layer's list of calls, the null device's log, the fake host's calls and the text log.
// LayeredRender wires these up, giving the layer to the core while keeping a plain pointer to it,
// and its start() has to succeed before frame() is of use. Scene objects are stood in for by
// CountingContext, which a test registers in the core's queue and takes out again at its end. Logs
// are cleared just before the step under test, so that counts and comparisons cover that step
// alone.
struct FakeItem final : RenderLayerItem {
    float x = -1.0f;
    float y = -1.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Starts with the four low bits set, so that cleared ones show. The "flags 3" in the expected
    // texts means the core cleared bits 4 and 8: 0xF & ~0xC = 3.
    uint32_t flags = 0xF;
    uint32_t imageFlags = 0;
    int32_t order = 0;
    std::string image;

    void setRectangle(float left, float top, float w, float h) override
    {
        x = left;
        y = top;
        width = w;
        height = h;
    }
    // Colours are dropped, so they do not appear in text() and the tests here say nothing about
    // them.
    void setColour(float, float, float, float) override {}
    void clearFlags(uint32_t bits) override { flags &= ~bits; }
    void setOrder(int32_t value) override { order = value; }
    // Bits are set first and cleared after, so a bit passed in both masks ends up clear.
    void setImageFlags(uint32_t set, uint32_t clear) override { imageFlags = (imageFlags | set) & ~clear; }
    // Succeeds for whatever name it is given, so a decision not to show a missing file has to come
    // from the core, not from here.
    bool loadImage(const char* name) override
    {
        image = name;
        return true;
    }
    // Gives the line the tests compare, for example "splash:title@0,0 1024x768 flags 3". %g prints
    // whole floats without decimals, which keeps the expected strings short.
    std::string text(const std::string& name) const
    {
        char placed[128];
        std::snprintf(placed, sizeof(placed), "@%g,%g %gx%g flags %u", x, y, width, height, flags);
        // Order and image flags are added only when one of them is not zero, so items that leave
        // both alone keep the short form. The second write gets just the space that is left, so a
        // long text is cut, not overrun.
        if (order != 0 || imageFlags != 0)
            std::snprintf(placed + std::strlen(placed), sizeof(placed) - std::strlen(placed),
                " order %d image %#x", order, imageFlags);
        return name + ":" + image + placed;
    }
};

// Records its renders with the items it holds, and its device calls; it
// leaves its bits alone on release, so the render core must clear them.
struct FakeLayer final : RenderLayer2D {
    uint32_t bits = 0;
    int32_t allocations = 0;
    std::vector<std::string> calls;
    // A map, so render() lists the items by name, whatever their order value or the sequence they
    // were made in.
    std::map<std::string, std::unique_ptr<FakeItem>> items;

    void initialize(RenderCore&) override { bits |= FLAG_INITIALIZED; }
    uint32_t flags() const override { return bits; }
    void setFlags(uint32_t value) override { bits = value; }
    // The items are turned into text at the moment of the call, so the record still shows an item
    // the core deletes right afterwards.
    bool render(int32_t layer) override
    {
        std::string line = "render " + std::to_string(layer);
        for (const auto& [name, item] : items)
            line += " " + item->text(name);
        calls.push_back(line);
        return true;
    }
    // Does not look whether the bit is already set: refusing a second allocation is left to the
    // core, and the count shows whether it did.
    bool allocateDevice() override
    {
        ++allocations;
        bits |= FLAG_DEVICE_OBJECTS;
        return true;
    }
    bool restoreDevice() override
    {
        bits |= FLAG_TEXTURES_RESTORED;
        return true;
    }
    void releaseDevice() override { calls.emplace_back("release device"); }
    void clear() override { items.clear(); }
    void release() override {}
    RenderLayerItem* find(const char* name) override
    {
        const auto found = items.find(name);
        return found == items.end() ? nullptr : found->second.get();
    }
    RenderLayerItem* create(const char* name) override
    {
        // operator[] adds an empty slot for a new name, which is then filled. A name already
        // present keeps its item and gives null, so a caller cannot replace an item by creating it
        // again.
        auto& slot = items[name];
        if (slot)
            return nullptr;
        slot = std::make_unique<FakeItem>();
        return slot.get();
    }
    // Destroys the item, so pointers that find() or create() gave for it must not be used
    // afterwards.
    void deleteByName(const char* name) override { items.erase(name); }
    bool drawQuad() override
    {
        ++quads;
        return true;
    }
    int32_t quads = 0;
};

// Counts its tests and draws; one item in list 1.
struct CountingContext final : ObjectContext {
    explicit CountingContext(RenderQueue& owner) : queue(owner) {}
    RenderQueue& queue;
    int32_t tests = 0;
    int32_t draws = 0;
    // Answers true each time, so the context asks for an update whenever it is tested, and the
    // count tells whether the core tested it at all.
    bool needsUpdate() override
    {
        ++tests;
        return true;
    }
    void prepare(const PoseMatrix&, const FrameView&) override
    {
        RenderItem item;
        // The item points back to the context's own render object, which must have been created in
        // the queue first.
        item.renderObject = renderObject();
        queue.list(1).findOrInsert(0, item);
    }
    int32_t draw(std::span<const RenderItem>, int32_t start, int32_t step, const FrameView&) override
    {
        ++draws;
        // Returns the start index moved on by one step, for example 0 and 1 give 1.
        return start + step;
    }
    // The colour-write mask each depth pass ran under, with a cache to read it from.
    const DeviceStateCache* cache = nullptr;
    // Filled only in tests that set the cache, one entry for each depth pass.
    std::vector<int32_t> prepareMasks;
    bool drawDepth(const FrameView&) override
    {
        // Reads the value pending in the cache, which need not have been committed to the device
        // yet.
        if (cache)
            prepareMasks.push_back(cache->pendingRenderState(CRS_COLORWRITEENABLE));
        return true;
    }
};

// A render core with the recording layer over a video core on the null device.
struct LayeredRender : test::VideoFixture {
    test::FakeRenderHost host;
    // Not owned: the core owns the layer, so this pointer is good only while the core lives.
    FakeLayer* layer = nullptr;
    std::unique_ptr<RenderCore> render;

    LayeredRender()
    {
        auto owned = std::make_unique<FakeLayer>();
        // The address has to be taken before the move below, which leaves the unique_ptr null.
        layer = owned.get();
        render = std::make_unique<RenderCore>(video, host, host.resources, std::move(owned));
        // The video core calls the render core through this link, so it is made once the core
        // exists.
        video.connect(host, *render);
    }
    // Starts the video core, initialises the render core and allocates its device objects,
    // stopping at the first that fails. The effects are written into the settings before that, and
    // switched on in the core only once the objects are there.
    bool start(int32_t details = 2, bool effects = false)
    {
        // A small view: the null device clears it pixel by pixel.
        VideoSettings settings = test::windowedSettings(160, 120);
        settings.details = details;
        settings.pp_bloom = effects ? 1 : 0;
        settings.pp_depth = effects ? 1 : 0;
        if (!startAndInitialize(settings) || !render->initialize() || !render->allocate_device())
            return false;
        render->setPostProcessing(effects ? 1 : 0);
        return true;
    }
    // The cast is unchecked and holds because the fixture runs on the null device.
    platform::NullDevice& nullDevice() { return *static_cast<platform::NullDevice*>(video.device().gfxDevice()); }
    // Counts since the device log was last cleared, so a test clears it before the step it
    // measures.
    int32_t calls(const std::string& name) { return system->log().count(name); }
    // One whole frame: drawn, then presented.
    bool frame()
    {
        const bool drawn = render->renderFrame();
        // endScene stands first in the condition so that it runs even when the drawing failed. The
        // other way round, && would skip it and leave the scene open.
        return video.device().endScene() && drawn;
    }
};

class RenderFrameTest : public testing::Test, protected LayeredRender {};

// Uses no fixture class, because each case needs its own game folder, with the paths and the
// database set up before the core starts.
TEST(RenderSplash, TheNamedLooseTextureIsShownOverTheWholeScreenOnceThenDeleted)
{
    struct Case {
        const char* ini;
        const char* file;  // the loose texture present, or none
        const char* shown; // the item as the layer drew it, or none
        const char* what;
    };
    // The rectangle is 1024x768 although start() asks for a view of 160x120: the item is placed in
    // the layer's own coordinates, not in the pixels of the view.
    const Case cases[] = {
        {"", "splash_screen.dds", "splash:splash_screen@0,0 1024x768 flags 3", "the default file"},
        {"[game]\nsplash = title.png\n", "title.png", "splash:title@0,0 1024x768 flags 3",
            "a named file shows under its own name"},
        {"[game]\nsplash =\n", "splash_screen.dds", nullptr, "an empty name shows nothing"},
        {"", nullptr, nullptr, "no file shows nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::PackageGame game("[data#.pak]\n.dds >> textures\n");
        game.loose("textures/packed.dds", ddsPicture(quadrantPicture(8, 8), false));
        if (c.file)
            game.loose(std::string("bin/.texture/default/") + c.file, ddsPicture(quadrantPicture(8, 8), false),
                "game");
        ASSERT_TRUE(game.build());
        LayeredRender fixture;
        // The database is initialised after the paths are pointed at this case's folder, and the
        // core is started after both.
        fixture.host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        ASSERT_TRUE(fixture.host.database.initialize());
        fixture.host.settings = test::iniFrom(c.ini);
        ASSERT_TRUE(fixture.start());
        // Drops what starting the device logged, so that the counts of beginScene and present
        // below belong to the splash alone.
        fixture.system->log().clear();
        // True in the cases without a picture too: having nothing to show is not a failure.
        EXPECT_TRUE(fixture.render->renderSplash());
        const int32_t shown = c.shown ? 1 : 0;
        // The list of calls may be empty when nothing is shown, so back() is read only in the
        // cases that expect a picture.
        if (c.shown) {
            EXPECT_TRUE(fixture.logged(std::string("Import external texture [") + c.file + "]."));
            EXPECT_EQ(fixture.layer->calls.back(), std::string("render 0 ") + c.shown);
        }
        EXPECT_TRUE(fixture.layer->items.empty()) << "the item goes after the one frame";
        // One scene and one present with a picture. Without one the expected count is 0 for both,
        // so no empty frame reaches the screen.
        EXPECT_EQ(fixture.calls("beginScene"), shown);
        EXPECT_EQ(fixture.calls("present"), shown);
        fixture.render->release();
    }
}

TEST_F(RenderFrameTest, AllocatingTwiceLogsTheLayerAndStillMakesTheRest)
{
    ASSERT_TRUE(start());
    // Everything is released first, and then the layer's bit alone is set by hand. The layer thus
    // looks allocated while the rest is free, which shows that its refusal does not stop the
    // others.
    render->deallocateRenderData();
    layer->bits |= RenderLayer2D::FLAG_DEVICE_OBJECTS;
    const int32_t before = layer->allocations;
    ASSERT_TRUE(render->allocate_device());
    EXPECT_TRUE(logged("Can't allocate stillframe twice"));
    // The core read the bit and did not call the layer, which would have counted the call.
    EXPECT_EQ(layer->allocations, before);
    EXPECT_NE(render->declarations().declaration(0), nullptr);
    EXPECT_TRUE(render->deviceAllocated());
}

TEST_F(RenderFrameTest, DeallocatingClearsTheLayersDeviceBitsAndSaysSoWithTheResourceLog)
{
    ASSERT_TRUE(start());
    for (const uint32_t flags : {0u, RENDER_DEBUG_RESOURCE_LOG}) {
        SCOPED_TRACE(flags);
        host.flags = flags;
        // In the first round start() has already allocated, so this call finds the layer's bit set
        // and still succeeds. In the second round the objects were released, and it allocates
        // afresh.
        ASSERT_TRUE(render->allocate_device());
        ASSERT_TRUE(render->allocateRenderData(false));
        // All three bits: initialised, device objects and textures restored, each set by a
        // different call of the fake layer.
        EXPECT_EQ(layer->bits, 0x7u);
        log->clear();
        // A second release finds everything released.
        render->deallocateRenderData();
        render->deallocateRenderData();
        // Only the initialised bit survives, since a release of the device objects does not undo
        // initialize().
        EXPECT_EQ(layer->bits, RenderLayer2D::FLAG_INITIALIZED);
        EXPECT_FALSE(render->deviceAllocated());
        EXPECT_EQ(render->declarations().declaration(0), nullptr);
        EXPECT_EQ(logged("Deallocate render core data"), flags != 0);
    }
}

TEST_F(RenderFrameTest, TheRenderKeysAreReadByTheirExactNames)
{
    ASSERT_TRUE(start());
    struct Case {
        const char* line;
        // A pointer to member, so that one table can check different fields of the settings.
        float RenderSettings::*field;
        float expected;
    };
    // The order matters: the empty line follows a case that set the clip to 1, and the fourth case
    // follows one that set the offset to 9. Both must give the default, so each read starts afresh
    // and keeps nothing from the read before. The clip is divided by 255, so 255 becomes 1. The
    // key spelled "blur" is not known and leaves the offset at 4.
    const Case cases[] = {
        {"HDR_depth_alpha_clip = 255", &RenderSettings::HDR_depth_alpha_clip, 1.0f},
        {"", &RenderSettings::HDR_depth_alpha_clip, 127.0f / 255.0f},
        {"HDR_bloom_bloor_offsetY = 9", &RenderSettings::HDR_bloom_bloor_offsetY, 9.0f},
        {"HDR_bloom_blur_offsetY = 9", &RenderSettings::HDR_bloom_bloor_offsetY, 4.0f},
        {"progress_max_fps = 25", &RenderSettings::progress_max_fps, 25.0f},
        {"shadow_offset = 0.5", &RenderSettings::shadow_offset, 0.5f},
    };
    for (const Case& c : cases) {
        render->readSettings(test::iniFrom(std::string("[render]\n") + c.line + "\n"));
        EXPECT_EQ(render->settings().*c.field, c.expected) << c.line;
    }
    render->readSettings(test::iniFrom("[render]\ndip_isolate_from = 12\n"));
    EXPECT_EQ(render->settings().dip_isolate_from, 12);
    // The key not given keeps its default of -1 although its partner was set.
    EXPECT_EQ(render->settings().dip_isolate_to, -1);
}

TEST_F(RenderFrameTest, TheSkyDomeIsBuiltAtStartAndOnlyAnUncachedSkyAllocatesItWithTheRain)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(render->sharedObjects().skyDome().vertexCount(), 600);
    // The uncached round comes last and leaves the dome allocated, so the check after the loop has
    // something to see released.
    for (const bool cached : {true, false}) {
        render->readSettings(test::iniFrom(std::string("[render-cache]\nenable_render_caching[CacheRenderTime_SKY] = ")
            + (cached ? "yes" : "no") + "\n"));
        // Frees the dome, so that allocated() below reports what this round's call did and not an
        // earlier one.
        render->sharedObjects().skyDome().release();
        host.sceneWork.calls.clear();
        ASSERT_TRUE(render->allocateRenderData(false));
        EXPECT_EQ(render->sharedObjects().skyDome().allocated(), !cached);
        // The rain is allocated once in both rounds: the sky's setting decides about the dome
        // only.
        EXPECT_EQ(host.sceneWork.calls, std::vector<std::string> {"allocate rain"}) << cached;
    }
    // Releasing the device data drops the dome's buffers.
    render->deallocateRenderData();
    EXPECT_FALSE(render->sharedObjects().skyDome().allocated());
}

TEST_F(RenderFrameTest, TheMeshSweepKeysAreReadWithTheRenderCache)
{
    ASSERT_TRUE(start());
    EXPECT_TRUE(render->settings().meshRenderCaching);
    EXPECT_EQ(render->settings().meshRenderCacheTime, 30.0f);
    render->readSettings(test::iniFrom("[render-cache]\nenable_render_caching[CacheRenderTime_MESH] = no\n"
                                       "render_cache_time[CacheRenderTime_MESH] = 12.5\n"));
    EXPECT_FALSE(render->settings().meshRenderCaching);
    EXPECT_EQ(render->settings().meshRenderCacheTime, 12.5f);
    // The mesh keys leave the sky's own switch at its default.
    EXPECT_TRUE(render->settings().skyRenderCaching);
}

TEST_F(RenderFrameTest, ReleasingTheUnreferencedGoesTexturesThenModelsThenForgetsTheBindings)
{
    ASSERT_TRUE(start());
    std::vector<std::pair<int32_t, float>> progress;
    // The callback holds a reference to a local vector while the host lives on after the test
    // body, so it is taken away again at the end.
    host.resources.reportProgress = [&progress](int32_t stage, float fraction) {
        progress.emplace_back(stage, fraction);
    };
    // Gives the cache a real declaration, so that finding none pending afterwards proves the
    // bindings were forgotten.
    render->stateCache().setDeclaration(3);
    render->releaseUnreferenced();
    // The procedural maps nobody references go one step each in stage 0.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front().first, TextureManager::PROGRESS_STAGE_RELEASE);
    // The last two reports are each stage's completion, textures before models. The size check
    // above makes end() - 2 valid and leaves room for at least one report of a single texture.
    const std::vector<std::pair<int32_t, float>> last(progress.end() - 2, progress.end());
    EXPECT_EQ(last, (std::vector<std::pair<int32_t, float>> {{TextureManager::PROGRESS_STAGE_RELEASE, 1.0f},
                                                            {MODEL_RELEASE_STAGE, 1.0f}}));
    EXPECT_EQ(render->stateCache().pendingDeclaration(), VERTEX_FORMAT_NONE);
    host.resources.reportProgress = {};
}

TEST_F(RenderFrameTest, TheFrameCounterRunsToNineHundredNinetyNineThenZero)
{
    ASSERT_TRUE(start());
    // The device log is not needed here and would otherwise gather the calls of a thousand frames.
    system->log().setEnabled(false);
    for (int32_t i = 0; i < 999; ++i)
        ASSERT_TRUE(frame());
    // The counter takes the values 0 to 999, so 999 frames bring it to its highest and the
    // thousandth back to 0.
    EXPECT_EQ(render->frameCounter(), 999);
    ASSERT_TRUE(frame());
    EXPECT_EQ(render->frameCounter(), 0);
}

TEST_F(RenderFrameTest, TheModelsAreRefreshedFirstAfterFiveSecondsAndWhenTheClockGoesBack)
{
    ASSERT_TRUE(start());
    struct Step {
        double fixedTime;
        double refreshedAt;
    };
    // At 13 three seconds have passed and nothing is refreshed. At 15 exactly five have passed,
    // which is still not enough, while 15.5 is past the limit. The clock then falls to 4, below
    // the last refresh, which refreshes at once and counts from there, so 8 is too early again.
    const Step steps[] = {{10.0, 10.0}, {13.0, 10.0}, {15.0, 10.0}, {15.5, 15.5}, {4.0, 4.0}, {8.0, 4.0}};
    for (const Step& step : steps) {
        host.clocks.fixed.time = step.fixedTime;
        ASSERT_TRUE(frame());
        EXPECT_EQ(render->lastRefreshTime(), step.refreshedAt) << step.fixedTime;
    }
}

TEST_F(RenderFrameTest, AFailedDeviceTestOrSceneStartSkipsTheFrameAndUnlocksTheQueue)
{
    ASSERT_TRUE(start());
    test::FakeRenderScene scene;
    host.scene = &scene;
    CountingContext context(render->queue());
    ASSERT_NE(RenderObject::create(render->queue(), context, "model"), nullptr);
    // The failing scene start goes first because failNext spends itself on one call, while the
    // cooperative level stays as set and would also stop the round after it.
    for (const bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "device to be reset" : "scene start fails");
        if (lost)
            nullDevice().script().setCooperativeLevel(platform::GFX_ERR_DEVICE_NOT_RESET);
        else
            nullDevice().script().failNext("beginScene", platform::GFX_ERR_INVALID_CALL);
        const int32_t counter = render->frameCounter();
        EXPECT_FALSE(render->renderFrame());
        EXPECT_EQ(render->frameCounter(), counter);
        EXPECT_EQ(context.draws, 0);
        // A skipped frame must leave the queue unlocked.
        EXPECT_FALSE(render->queue().locked());
    }
    // The single test comes from the first round. In the second the device test fails before the
    // contexts are looked at.
    EXPECT_EQ(context.tests, 1) << "the contexts are tested before the scene starts";
    EXPECT_TRUE(RenderObject::release(render->queue(), context.renderObject()));
    // The scene is a local of the test and the host outlives it, so the pointer is taken back
    // before the scene ends.
    host.scene = nullptr;
}

TEST_F(RenderFrameTest, ARendererThatCannotMakeItsObjectsEndsTheGame)
{
    ASSERT_TRUE(start());
    // With the objects released, the next frame has to make them itself, and there it meets the
    // scripted failure.
    render->deallocateRenderData();
    nullDevice().script().failAlways("createVertexDeclaration", platform::GFX_ERR_OUT_OF_VIDEO_MEMORY);
    system->log().clear();
    host.calls.clear();
    EXPECT_FALSE(render->renderFrame());
    EXPECT_TRUE(loggedInOrder({"Can't allocate render objects", "Exit"}));
    // The host is told the new game state before the main loop is stopped.
    EXPECT_EQ(host.calls, (std::vector<std::string> {"game state 15", "stop main loop"}));
    EXPECT_EQ(host.exitCode, RENDER_EXIT_ALLOCATION_FAILED);
    EXPECT_EQ(calls("beginScene"), 0);
}

TEST_F(RenderFrameTest, TheCameraModeAndKindChooseWhatTheSceneDraws)
{
    struct Case {
        int32_t mode;
        int32_t kind;
        int32_t details;
        bool loading;
        bool tested;
        bool drawn;
        bool effectsRemoved;
        const char* what;
    };
    // Testing and drawing are separate: a 2D camera still has its contexts tested but draws none,
    // while the stillframe mode and a loading game do not even test them. The bloom item is
    // removed in the cases with details 2 that have a camera, and left alone with details 0 or
    // while loading.
    const Case cases[] = {
        {0, RENDER_CAMERA_KIND_BY_MODE, 2, false, true, true, true, "observer: the scene"},
        {RENDER_CAMERA_MODE_STILLFRAME, RENDER_CAMERA_KIND_BY_MODE, 2, false, false, false, true, "stillframe"},
        {9, RENDER_CAMERA_KIND_BY_MODE, 2, false, true, false, true, "the 2D mode's kind is 7"},
        {0, RENDER_CAMERA_KIND_2D, 2, false, true, false, true, "a camera of kind 7"},
        {0, RENDER_CAMERA_KIND_BY_MODE, 0, false, true, true, false, "the fixed pipeline"},
        {0, RENDER_CAMERA_KIND_BY_MODE, 2, true, false, false, false, "a game loading has no camera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own core, so no item or queue entry carries over. The scene and the
        // context are declared later and end sooner, which is why both are detached at the end of
        // the round.
        LayeredRender fixture;
        ASSERT_TRUE(fixture.start(c.details));
        test::FakeRenderScene scene;
        scene.camera.kind = c.kind;
        fixture.host.scene = &scene;
        fixture.host.cameraMode = c.mode;
        fixture.host.loading = c.loading;
        CountingContext context(fixture.render->queue());
        ASSERT_NE(RenderObject::create(fixture.render->queue(), context, "model"), nullptr);
        // Placed by hand with the effects switched off, so that its absence after the frame shows
        // the core deleted it.
        ASSERT_NE(fixture.layer->create(RenderCore::BLOOM_ITEM), nullptr);
        ASSERT_TRUE(fixture.frame());
        EXPECT_EQ(context.tests > 0, c.tested);
        EXPECT_EQ(context.draws > 0, c.drawn);
        EXPECT_EQ(fixture.layer->find(RenderCore::BLOOM_ITEM) == nullptr, c.effectsRemoved);
        // rfind with position 0 matches only at the start of the text, so this is a test for the
        // prefix.
        EXPECT_EQ(fixture.layer->calls.back().rfind("render 0", 0), 0u) << "the 2D layer is drawn in every mode";
        EXPECT_TRUE(RenderObject::release(fixture.render->queue(), context.renderObject()));
        fixture.host.scene = nullptr;
    }
}

TEST_F(RenderFrameTest, TheEffectsShowAsFullScreenItemsOfTheEffectLayerAfterADepthPass)
{
    ASSERT_TRUE(start(2, true));
    test::FakeRenderScene scene;
    host.scene = &scene;
    CountingContext context(render->queue());
    // Lets the context note the colour-write mask, which it skips without a cache.
    context.cache = &render->stateCache();
    ASSERT_NE(RenderObject::create(render->queue(), context, "model"), nullptr);
    ASSERT_TRUE(frame());
    // The depth of field (order -2) under the additive bloom (order -1).
    EXPECT_EQ(layer->calls.front(), "render 1 "
                                    "hdr_effect_bloom:ProcHDR5@0,0 1024x768 flags 3 order -1 image 0x1400 "
                                    "hdr_effect_depth_of_field:ProcPoissonDOF@0,0 1024x768 flags 3 order -2 "
                                    "image 0x1000");
    // Alpha only while the depth pass prepares the contexts, colour after.
    EXPECT_EQ(context.prepareMasks, std::vector<int32_t>{8});
    // 7 is red 1, green 2 and blue 4 without alpha 8, so later drawing leaves the alpha of the
    // depth pass as it was.
    EXPECT_EQ(render->stateCache().pendingRenderState(CRS_COLORWRITEENABLE), 7);
    EXPECT_EQ(video.currentSettings().pp_bloom, 1);
    EXPECT_TRUE(RenderObject::release(render->queue(), context.renderObject()));
    host.scene = nullptr;
}

TEST_F(RenderFrameTest, AFailedStepSwitchesBothEffectsOffForTheRun)
{
    ASSERT_TRUE(start(2, true));
    test::FakeRenderScene scene;
    host.scene = &scene;
    ASSERT_TRUE(frame());
    // Proves the effects worked before the failure, so that the missing items at the end mean
    // something.
    ASSERT_NE(layer->find(RenderCore::BLOOM_ITEM), nullptr);
    // Without the copy of the frame nothing can follow.
    render->renderTextures()[RenderTextures::HDR3].currentHandler()->release();
    // The frame still succeeds: a failed effect costs the effects, not the picture.
    ASSERT_TRUE(frame());
    EXPECT_TRUE(logged("Failed Post-processing effects disabled"));
    EXPECT_EQ(video.currentSettings().pp_bloom, 0);
    EXPECT_EQ(video.currentSettings().pp_depth, 0);
    // The items are looked for after one more frame, which runs with both settings already off.
    ASSERT_TRUE(frame());
    EXPECT_EQ(layer->find(RenderCore::BLOOM_ITEM), nullptr);
    EXPECT_EQ(layer->find(RenderCore::DEPTH_OF_FIELD_ITEM), nullptr);
    host.scene = nullptr;
}

TEST_F(RenderFrameTest, DeviceObjectsMadeAgainForNewSettingsTurnTheEffectsOnAndOff)
{
    ASSERT_TRUE(start(2, false));
    test::FakeRenderScene scene;
    host.scene = &scene;
    EXPECT_FALSE(video.postProcessing());
    // The options' settings, applied with a new display mode.
    for (const int32_t effects : {1, 0}) {
        SCOPED_TRACE(effects ? "on" : "off");
        // Only the settings are changed, without a call to setPostProcessing: restoring the device
        // objects has to bring the core into line with them.
        video.currentSettings().pp_bloom = effects;
        video.currentSettings().pp_depth = effects;
        render->deallocateRenderData();
        ASSERT_TRUE(video.restoreDeviceObjects());
        EXPECT_EQ(video.postProcessing(), effects == 1);
        // Goes through the video core, which reaches the render core by the link made in
        // LayeredRender.
        ASSERT_TRUE(video.renderFrame());
        ASSERT_TRUE(video.device().endScene());
        EXPECT_EQ(layer->find(RenderCore::BLOOM_ITEM) != nullptr, effects == 1);
        EXPECT_EQ(layer->find(RenderCore::DEPTH_OF_FIELD_ITEM) != nullptr, effects == 1);
    }
    host.scene = nullptr;
}

TEST_F(RenderFrameTest, ABlurFromASourceWithoutTextureNamesItsDestination)
{
    ASSERT_TRUE(start(2, true));
    RenderTextures& targets = render->renderTextures();
    // The handler is reached through a more general type. The cast gives null for another kind of
    // handler, and the check stops the test before it is used.
    auto* destination = dynamic_cast<ProcHDR*>(targets[RenderTextures::HDR2].currentHandler());
    ASSERT_NE(destination, nullptr);
    // A reference that was given no texture, used below as the source that is missing.
    TextureRef unallocated;
    EXPECT_FALSE(destination->renderBlur(*render, 0, unallocated, 1.0f, 0.0f, 5.0f, ProcHDR::PIXEL_PROGRAM_BLUR));
    EXPECT_EQ(lastLine(), "Can't generate [prochdr2] procedure texture: source not allocated");
    auto* poisson = dynamic_cast<ProcHDR*>(targets[RenderTextures::POISSON_DOF].currentHandler());
    ASSERT_NE(poisson, nullptr);
    // One source is missing at a time, and the message says which: first the full picture, then
    // the blurred one. The name in brackets is that of the destination, in lower case.
    EXPECT_FALSE(poisson->renderDepthOfField(*render, unallocated, targets[RenderTextures::HDR1]));
    EXPECT_EQ(lastLine(), "Can't generate [procpoissondof] procedure texture: full source not allocated");
    EXPECT_FALSE(poisson->renderDepthOfField(*render, targets[RenderTextures::HDR3], unallocated));
    EXPECT_EQ(lastLine(), "Can't generate [procpoissondof] procedure texture: blur source not allocated");
}

} // namespace
} // namespace kv
