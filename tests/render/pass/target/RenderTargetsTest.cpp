// The render targets on the null device under a render core: their sizes
// from the video settings, their creation on a refusing device, their loads
// and passes, and the orthographic pass.
#include "render/device/DeviceFixture.h"
#include "platform/gfx/GfxResult.h"
#include "render/pass/queue/ObjectContext.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureManager.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

// Drives the renderer against a scripted device: a test starts it, changes settings or tells the
// script which device call to refuse, runs an allocation, load or pass, and then reads the outcome
// back. Results come from three places: the targets themselves, the message log and the device's
// own call log. The logs and the script's refusals pile up within a test, so they are cleared
// between steps wherever a check must see one step alone. The back buffer size here is the base
// for the expected target sizes, which are mostly this size or its halves.
constexpr int32_t BACK_WIDTH = 1280;
constexpr int32_t BACK_HEIGHT = 1024;

// Compared as a whole, so one expectation covers both sides of a target.
struct Size {
    int32_t width;
    int32_t height;
    bool operator==(const Size&) const = default;
};

// Lets a failed expectation print a readable size such as 640x512 instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Size& size)
{
    return out << size.width << "x" << size.height;
}

// A target that is not allocated.
constexpr Size NO_SIZE {0, 0};

class RenderTargetsTest : public testing::Test, protected test::DeviceFixture {
protected:
    // A 1280 x 1024 device with these settings and the renderer on it.
    bool start(const VideoSettings& base = windowed(BACK_WIDTH, BACK_HEIGHT))
    {
        // The order matters: the renderer is initialised only once the device exists, and
        // allocates on it last. A failure stops the chain and comes back as false.
        return makeDevice(base) && render.initialize() && render.allocate_device();
    }
    // The size of the target a renderer reference holds; NO_SIZE without a texture.
    Size sizeOf(int32_t slot)
    {
        // A slot can be empty in two ways, with no handler at all or with a handler that has no
        // texture. Both count as not allocated.
        const DXTextureHandler* handler = render.renderTextures()[slot].handler();
        if (handler == nullptr || handler->texture() == nullptr)
            return NO_SIZE;
        return {handler->width(), handler->height()};
    }
    ProcRenderTarget& target(const char* name)
    {
        // The name must belong to a target the texture manager already knows, and to a
        // ProcRenderTarget rather than another kind of texture.
        auto* found = dynamic_cast<ProcRenderTarget*>(render.textures().find(name, TEXTURE_FIND_NONE));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    NullScript& script() { return system->script(); }
};

TEST_F(RenderTargetsTest, TargetSizesFollowTheVideoSettings)
{
    // One row of settings with the sizes they must lead to; sizes[i] belongs to slots[i] below, so
    // the two orders must stay in step.
    struct Case {
        const char* what;
        int32_t details, quality, shadows, bloom, depth, waterReflection;
        // HDR1, HDR2, HDR3, HDR4, HDR5, PoissonDOF, SHADOW1, SHADOW2, Mirror
        std::array<Size, 9> sizes;
    };
    const Size full {1280, 1024};
    const Size half {640, 512};
    // The rows depend on their order, because a target that is not asked for may survive from the
    // row before. The last row still finds the 1024 shadow maps of the soft-shadow row. The shadow
    // sizes of the rows that make them fit 4096 >> ((2 - details) + (2 - quality)): details 1 and
    // quality 0 give 4096 >> 3 = 512, details 2 and quality 2 give 4096, and details 2 and quality
    // 1 give 2048, which soft shadows then cap at 1024.
    const Case cases[] = {
        {"bloom only: the copy at full size, the bloom pair at half; no shadows keeps the map made at the start",
            2, 1, 0, 1, 0, 0, {NO_SIZE, NO_SIZE, full, half, half, NO_SIZE, Size {2048, 2048}, NO_SIZE, NO_SIZE}},
        {"depth and bloom at details 1: the mirror halved, the shadow map shifted by 1 + 2", 1, 0, 1, 1, 1, 1,
            {full, full, full, half, half, full, Size {512, 512}, NO_SIZE, half}},
        {"depth alone releases the bloom pair; the mirror at full size at details 2", 2, 2, 1, 0, 1, 1,
            {full, full, full, NO_SIZE, NO_SIZE, full, Size {4096, 4096}, NO_SIZE, full}},
        {"soft shadows: 2048 limited to 1024, both maps", 2, 1, 2, 0, 0, 0,
            {NO_SIZE, NO_SIZE, NO_SIZE, NO_SIZE, NO_SIZE, NO_SIZE, Size {1024, 1024}, Size {1024, 1024}, NO_SIZE}},
        {"details 0 asks for nothing (the shadow maps of before stay)", 0, 1, 2, 1, 1, 1,
            {NO_SIZE, NO_SIZE, NO_SIZE, NO_SIZE, NO_SIZE, NO_SIZE, Size {1024, 1024}, Size {1024, 1024}, NO_SIZE}},
    };
    ASSERT_TRUE(start());
    const int32_t slots[] = {RenderTextures::HDR1, RenderTextures::HDR2, RenderTextures::HDR3, RenderTextures::HDR4,
        RenderTextures::HDR5, RenderTextures::POISSON_DOF, RenderTextures::SHADOW1, RenderTextures::SHADOW2,
        RenderTextures::MIRROR};
    // One device, the settings changed in turn: each allocation releases
    // what the new settings no longer need and remakes what changed size.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A reference to the live settings, so these edits are what the next allocation works
        // from.
        VideoSettings& settings = video.currentSettings();
        settings.details = c.details;
        settings.quality = c.quality;
        settings.shadows = c.shadows;
        settings.pp_bloom = c.bloom;
        settings.pp_depth = c.depth;
        settings.waterReflection = c.waterReflection;
        // Cleared here so that the search for failure messages below covers this row's allocation
        // only.
        log->clear();
        render.allocateRenderTargets();
        for (size_t i = 0; i < std::size(slots); ++i)
            EXPECT_EQ(sizeOf(slots[i]), c.sizes[i]) << render.renderTextures()[slots[i]].name();
        // The screenshot target keeps its size in every row, even at details 0 where nothing else
        // is asked for.
        EXPECT_EQ(sizeOf(RenderTextures::SCREENSHOT), (Size {320, 240}));
        for (const std::string& line : lines())
            EXPECT_EQ(line.find("Fail initialize"), std::string::npos) << line;
    }
}

TEST_F(RenderTargetsTest, EachFailedTargetIsNamedAndItsGroupReleased)
{
    // Each row lets a number of textures through and then refuses the rest, so that exactly one
    // chosen target is the first to fail.
    struct Case {
        const char* what;
        int32_t bloom, depth, shadows, waterReflection;
        // createTexture calls that go ahead before every later one fails
        int32_t madeBefore;
        const char* message;
        // The slots that must end up without a handler: the whole group of the failed target,
        // including members made successfully before it.
        std::vector<int32_t> released;
    };
    // The six post-processing slots fall together whichever of them fails, and also when the
    // settings asked for only part of the chain.
    const std::vector<int32_t> post {RenderTextures::HDR1, RenderTextures::HDR2, RenderTextures::HDR3,
        RenderTextures::HDR4, RenderTextures::HDR5, RenderTextures::POISSON_DOF};
    const std::vector<int32_t> shadows {RenderTextures::SHADOW1, RenderTextures::SHADOW2};
    // The screenshot target is made first, then the post-processing chain
    // (copy, depth pair, Poisson, bloom pair), the mirror, the shadow maps.
    const Case cases[] = {
        {"screenshot", 0, 0, 0, 0, 0, "Fail initialize screenshot rendertarget", {RenderTextures::SCREENSHOT}},
        {"back-buffer copy", 1, 1, 0, 0, 1, "Fail initialize texture HDR-AA-BB", post},
        {"first depth target", 0, 1, 0, 0, 2, "Fail initialize texture HDRA", post},
        {"second depth target", 0, 1, 0, 0, 3, "Fail initialize texture HDRB", post},
        {"Poisson target", 0, 1, 0, 0, 4, "Fail initialize texture HDRDEPTH", post},
        {"first bloom target", 1, 0, 0, 0, 2, "Fail initialize texture HDRE", post},
        {"second bloom target", 1, 0, 0, 0, 3, "Fail initialize texture HDRD", post},
        {"mirror", 0, 0, 0, 1, 1, "Fail initialize reflection", {RenderTextures::MIRROR}},
        {"shadow map", 0, 0, 1, 0, 1, "Fail initialize shadowA", shadows},
        {"soft shadow map", 0, 0, 2, 0, 2, "Fail initialize shadowB", shadows},
    };
    ASSERT_TRUE(start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every slot is emptied first. A target left over from the row before would not need
        // creating again, and madeBefore would then count up to the wrong target.
        for (int32_t slot = 0; slot < RenderTextures::COUNT; ++slot)
            render.renderTextures()[slot].release(true);
        VideoSettings& settings = video.currentSettings();
        settings.pp_bloom = c.bloom;
        settings.pp_depth = c.depth;
        settings.shadows = c.shadows;
        settings.waterReflection = c.waterReflection;
        log->clear();
        // 1000 refusals outlast the retries at smaller sizes; with a single refusal the target
        // would simply be made at half size and nothing would fail.
        script().failAfter("createTexture", c.madeBefore, GFX_ERR_OUT_OF_VIDEO_MEMORY, 1000);
        render.allocateRenderTargets();
        // The unused refusals must go, or they would hit the texture creations of the next row.
        script().clear("createTexture");
        EXPECT_TRUE(logged(c.message));
        // The target the others are sized from fails as the system's error.
        for (int32_t i = 0; i < log->recordCount(); ++i) {
            if (log->record(i).text == c.message) {
                EXPECT_EQ(log->record(i).kind,
                    std::string(c.message) == "Fail initialize texture HDR-AA-BB" ? LOG_SYSERROR : LOG_ERROR);
            }
        }
        // The handler itself must be gone, not just its texture, so a released slot no longer
        // refers to any target.
        for (const int32_t slot : c.released)
            EXPECT_EQ(render.renderTextures()[slot].handler(), nullptr) << render.renderTextures()[slot].name();
    }
}

TEST_F(RenderTargetsTest, ARefusedTextureIsTriedSmallerAtMostSevenTimes)
{
    // The size is the one the target reports after the load. A target that is never made reports
    // its requested size again, not the last one tried.
    struct Case {
        const char* what;
        int32_t refusals;
        bool made;
        Size size;
        std::vector<std::string> logged;
    };
    const char* const outOfMemory = gfxResultText(GFX_ERR_OUT_OF_VIDEO_MEMORY);
    // Each refusal halves both sides. Two refusals take 640 x 512 through 320 x 256 to 160 x 128.
    // The full run is 640 x 512, 320 x 256, 160 x 128, 80 x 64, 40 x 32, 20 x 16 and 10 x 8, seven
    // sizes in all.
    const Case cases[] = {
        {"made at once", 0, true, {640, 512}, {}},
        {"two refusals", 2, true, {160, 128},
            {"Reduce image [prochdr1] size to 320x256", "Reduce image [prochdr1] size to 160x128"}},
        {"never made", 1000, false, {640, 512},
            {"Reduce image [prochdr1] size to 10x8", "Can't reduce image [prochdr1] more",
                "Cannot allocate texture [prochdr1]. Reason: [" + std::string(outOfMemory) + "]"}},
    };
    ASSERT_TRUE(start());
    ProcRenderTarget& hdr = target("prochdr1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Released and set up afresh for each row: a second load of an allocated target is
        // refused, and the row before may have left a reduced size. A shift of 1 halves the 1280 x
        // 1024 back buffer to 640 x 512.
        hdr.release();
        hdr.setupFromBackBuffer(1);
        // Two separate logs: the device's calls, counted below, and the renderer's messages,
        // compared with the row's expected lines.
        system->log().clear();
        log->clear();
        script().failNext("createTexture", GFX_ERR_OUT_OF_VIDEO_MEMORY, c.refusals);
        EXPECT_EQ(hdr.load(), c.made);
        script().clear("createTexture");
        EXPECT_EQ((Size {hdr.width(), hdr.height()}), c.size);
        EXPECT_LE(callCount("createTexture"), ProcRenderTarget::CREATE_ATTEMPTS);
        // The first two recorded arguments are the width and height asked for, so this also checks
        // the attempts that were refused.
        for (const GfxCall& call : system->log().calls()) {
            if (call.name == "createTexture") {
                EXPECT_GE(call.args[0], ProcRenderTarget::SMALLEST_SIDE);
                EXPECT_GE(call.args[1], ProcRenderTarget::SMALLEST_SIDE);
            }
        }
        EXPECT_TRUE(loggedInOrder(c.logged)) << testing::PrintToString(lines());
    }
}

TEST_F(RenderTargetsTest, LoadsAndPassesRefuseWhatCannotBeDone)
{
    ASSERT_TRUE(start());
    ProcRenderTarget& hdr = target("prochdr2");
    // Nothing has given this target a size yet, so the load must stop at the missing setup, and a
    // pass must stop at the missing texture.
    EXPECT_FALSE(hdr.load());
    EXPECT_EQ(lastLine(), "Setup texture [prochdr2] first. Fail allocate");
    EXPECT_FALSE(hdr.beginScene(true));
    EXPECT_EQ(lastLine(), "First allocate render target texture, then render");

    hdr.setupFromSource(render.renderTextures()[RenderTextures::SCREENSHOT]);
    ASSERT_TRUE(hdr.load());
    // Kept to show that the refused second load leaves the first texture in place instead of
    // replacing it.
    const GfxBaseTexture* first = hdr.texture();
    EXPECT_FALSE(hdr.load());
    EXPECT_EQ(lastLine(), "Can't twice allocate prochdr2 texture");
    EXPECT_EQ(hdr.texture(), first);

    // A capture target is filled by copying: it has no pass to begin.
    ProcRenderTarget& capture = target("prochdr3");
    capture.setupFromBackBuffer(0);
    ASSERT_TRUE(capture.load());
    // Cleared so that the record count below proves the refusals are silent: a capture target
    // without a pass is normal, not an error.
    log->clear();
    EXPECT_EQ(capture.renderToSurface(), nullptr);
    EXPECT_FALSE(capture.beginScene(true));
    EXPECT_FALSE(capture.endScene());
    EXPECT_EQ(log->recordCount(), 0);

    // Without its surface renderer the texture stays; the pass cannot end,
    // and the next begin makes the renderer again.
    ProcRenderTarget& mirror = target("procmirror");
    mirror.setupFromBackBufferFormat(256, 128);
    // Only the depth surface is refused, and only once. The load reports failure although the
    // colour texture was made, and the later begin can succeed without the script being cleared.
    script().failNext("createDepthStencilSurface", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    EXPECT_FALSE(mirror.load());
    ASSERT_NE(mirror.texture(), nullptr);
    EXPECT_EQ(mirror.renderToSurface(), nullptr);
    EXPECT_FALSE(mirror.endScene());
    EXPECT_EQ(mirror.surface(), nullptr);
    ASSERT_TRUE(mirror.beginScene(true));
    EXPECT_NE(mirror.surface(), nullptr);
    EXPECT_TRUE(mirror.endScene());
}

TEST_F(RenderTargetsTest, APassBindsTheTargetClearsItAndPutsTheBackBufferBack)
{
    ASSERT_TRUE(start());
    ProcRenderTarget& mirror = target("procmirror");
    mirror.setupFromBackBufferFormat(256, 128);
    ASSERT_TRUE(mirror.load());
    GfxDevice& gfx = *device().gfxDevice();
    // The target and viewport from before the pass, which its end must put back.
    GfxSurface* const backBuffer = gfx.renderTarget(0);
    const GfxViewport view = gfx.viewport();
    // Emptied so that the clear and gamma ramp calls found below are those of this pass, not of
    // the start or the load.
    system->log().clear();
    ASSERT_TRUE(mirror.beginScene(true));
    // The surface is held only between begin and end; after the end it is null again.
    EXPECT_EQ(gfx.renderTarget(0), mirror.surface());
    EXPECT_EQ(gfx.viewport(), (GfxViewport {0, 0, 256, 128, 0.0f, 1.0f}));
    // No target may still be sampled by a stage while it is drawn into.
    for (int32_t stage = 0; stage < TextureBindings::STAGE_COUNT; ++stage)
        EXPECT_TRUE(render.shaders().textureBindings().dirty[static_cast<size_t>(stage)]) << stage;
    // In the recorded call, argument 1 holds the clear flags and argument 2 the colour. Depth is
    // cleared as well because this target has a depth surface.
    const GfxCall* clear = system->log().last("clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(static_cast<uint32_t>(clear->args[1]), GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER);
    EXPECT_EQ(static_cast<uint32_t>(clear->args[2]), device().clearColour());
    EXPECT_EQ(callCount("setGammaRamp"), 1) << "a target with depth sends the gamma ramp again";
    ASSERT_TRUE(mirror.endScene());
    EXPECT_EQ(gfx.renderTarget(0), backBuffer);
    EXPECT_EQ(gfx.viewport(), view);
    EXPECT_EQ(mirror.surface(), nullptr);

    // Out of memory at the begin: the target is made again at half size
    // and the next pass draws into it.
    log->clear();
    // The refusal applies to one begin. That begin returns false but has already remade the
    // target, from 256 x 128 to 128 x 64, so the caller only loses this pass.
    script().failNext("beginScene", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    EXPECT_FALSE(mirror.beginScene(true));
    EXPECT_TRUE(loggedInOrder({"Failed begin scene for RT texture [procmirror]: "
            + std::string(gfxResultText(GFX_ERR_OUT_OF_VIDEO_MEMORY)),
        "Try reduce texture [procmirror] size to 128x64"})) << testing::PrintToString(lines());
    // A failed begin must restore the back buffer by itself, since no end follows it.
    EXPECT_EQ(gfx.renderTarget(0), backBuffer);
    ASSERT_TRUE(mirror.beginScene(true));
    EXPECT_EQ(gfx.viewport(), (GfxViewport {0, 0, 128, 64, 0.0f, 1.0f}));
    EXPECT_TRUE(mirror.endScene());
}

// Records the special-target draws it is asked for, and whether the queue
// was locked and which projection the shader core held then.
struct TargetContext final : ObjectContext {
    explicit TargetContext(RenderCore& owner) : render(owner) {}
    RenderCore& render;
    // The three arguments of each call in order, so both their values and the number of draws can
    // be checked.
    std::vector<std::array<float, 3>> draws;
    bool lockedDuringDraw = false;
    GfxMatrix projection;
    void prepare(const PoseMatrix&, const FrameView&) override {}
    bool needsUpdate() override { return true; }
    bool drawToTarget(float first, float second, float third) override
    {
        draws.push_back({first, second, third});
        // Lock and projection are sampled inside the draw because the pass may change both again
        // before it returns.
        lockedDuringDraw = render.queue().locked();
        projection = render.shaders().globals().viewProjection;
        return true;
    }
};

// Row vector p times the matrix, divided by w: (x, y).
std::array<float, 2> projectOrtho(const GfxMatrix& m, float x, float y, float z)
{
    // A point is a row vector with w = 1, so translation sits in the fourth row of the matrix and
    // element (row, column) is at row * 4 + column.
    const float in[4] = {x, y, z, 1.0f};
    float out[4] = {};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out[column] += in[row] * m.m[static_cast<size_t>(row * 4 + column)];
    return {out[0] / out[3], out[1] / out[3]};
}

TEST_F(RenderTargetsTest, TheOrthographicPassSeesTheAreaFromAboveAndKeepsTheLock)
{
    ASSERT_TRUE(start());
    TargetContext context(render);
    // Ties the context to the queue, which is how the pass below comes to call its drawToTarget.
    ASSERT_NE(RenderObject::create(render.queue(), context, "model"), nullptr);
    ProcRenderTarget& area = target("procdepth");
    ASSERT_TRUE(area.load());
    // The centre is x 100, z 50, the extent 200 by 400, and -12.5 is the height passed on to the
    // draw. The area therefore spans x from 0 to 200 and z from -150 to 250, the corners projected
    // below.
    const OrthoArea ortho {100.0f, 50.0f, 200.0f, 400.0f, -12.5f};
    // The pass locks the queue for its draw. Running it from both states shows that it restores
    // the earlier state rather than always unlocking.
    for (const bool lockedBefore : {false, true}) {
        SCOPED_TRACE(lockedBefore ? "locked before" : "unlocked before");
        context.draws.clear();
        (void)render.queue().setLocked(lockedBefore);
        ASSERT_TRUE(area.renderSceneOrtho(render, ortho));
        EXPECT_EQ(render.queue().locked(), lockedBefore);
        ASSERT_EQ(context.draws.size(), 1u);
        EXPECT_EQ(context.draws[0], (std::array<float, 3> {100.0f, 50.0f, -12.5f}));
        EXPECT_TRUE(context.lockedDuringDraw);
    }
    (void)render.queue().setLocked(false);
    // Looking straight down, height must not shift a point on screen, so three heights have to
    // land on the same corners. The smallest z is the top edge, at y = 1.
    for (const float h : {-30.0f, 0.0f, 75.0f}) {
        const auto topLeft = projectOrtho(context.projection, 0.0f, h, -150.0f);
        const auto bottomRight = projectOrtho(context.projection, 200.0f, h, 250.0f);
        EXPECT_NEAR(topLeft[0], -1.0f, 1e-5f) << h;
        EXPECT_NEAR(topLeft[1], 1.0f, 1e-5f) << h;
        EXPECT_NEAR(bottomRight[0], 1.0f, 1e-5f) << h;
        EXPECT_NEAR(bottomRight[1], -1.0f, 1e-5f) << h;
    }
    // The context is local to this test while the queue belongs to the fixture, so the object is
    // taken out before the context goes.
    EXPECT_TRUE(RenderObject::release(render.queue(), context.renderObject()));
}

TEST_F(RenderTargetsTest, HostileShiftsAreClampedWithAWarning)
{
    ASSERT_TRUE(start());
    // One value below the range 0..15, one inside it and one above it: -3 becomes 0, 2 stays and
    // 40 becomes 15.
    host.settings = test::iniFrom("[render]\nHDR_BB_downscale_power = -3\nHDR_depth_downscale_power = 2\n"
                                  "HDR_bloom_downsample_power = 40\n");
    log->clear();
    render.readSettings(host.settings);
    EXPECT_EQ(render.settings().HDR_BB_downscale_power, 0);
    EXPECT_EQ(render.settings().HDR_depth_downscale_power, 2);
    EXPECT_EQ(render.settings().HDR_bloom_downsample_power, 15);
    EXPECT_TRUE(logged("Render setting HDR_BB_downscale_power = -3 is out of 0..15; 0 is used"));
    EXPECT_TRUE(logged("Render setting HDR_bloom_downsample_power = 40 is out of 0..15; 15 is used"));
    // A value within the range is taken over without a warning.
    EXPECT_FALSE(logged("Render setting HDR_depth_downscale_power = 2 is out of 0..15; 2 is used"));
}

TEST_F(RenderTargetsTest, ScenePreparationDoesNothingInStillframe)
{
    ASSERT_TRUE(start());
    // Counts the depth draws, which is how the test sees whether the preparation reached the
    // queue's objects.
    struct Prepared final : ObjectContext {
        int32_t prepared = 0;
        void prepare(const PoseMatrix&, const FrameView&) override {}
        bool needsUpdate() override { return true; }
        bool drawDepth(const FrameView&) override
        {
            ++prepared;
            return true;
        }
    } context;
    ASSERT_NE(RenderObject::create(render.queue(), context, "model"), nullptr);
    render.queue().updateContexts(render.frameView(FramePass::SCENE));
    // The same scene is prepared in two camera modes: the still frame must draw no depth, and mode
    // 1 must draw it exactly once. The second row shows that the zero is due to the mode and not
    // to an object that never draws.
    for (const auto& [mode, expected] : {std::pair {RENDER_CAMERA_MODE_STILLFRAME, 0}, std::pair {1, 1}}) {
        host.cameraMode = mode;
        context.prepared = 0;
        render.prepareSceneRender(render.frameView(FramePass::SCENE));
        EXPECT_EQ(context.prepared, expected) << "mode " << mode;
    }
    EXPECT_TRUE(RenderObject::release(render.queue(), context.renderObject()));
}

} // namespace
} // namespace kv
