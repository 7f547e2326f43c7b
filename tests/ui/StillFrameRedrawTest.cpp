// A frame without a scene whose 2D picture is the one last drawn is neither
// begun, drawn nor presented; anything that changes the picture, or that
// the picture's records cannot vouch for, draws it again. On the null
// device, with the game's own 2D layer.
#include "render/device/DeviceFixture.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameWorldFake.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

// The layer on a render core over the null device: a backdrop over the
// whole screen and a label of three glyph frames, each frame updated then
// rendered as the game loop does, and presented unless it was left undrawn.
struct RedrawFrames : test::StillFrameWorldFixture {
    StillFrameScriptDataItem* backdrop = nullptr;
    StillFrameScriptDataItem* label = nullptr;
    // A texture of the device's own, written or read between frames.
    std::unique_ptr<GfxTexture> written;

    struct Drawn {
        bool skipped = false;
        int32_t scenes = 0;
        int32_t draws = 0;
        int32_t presents = 0;
    };

    bool start()
    {
        if (!ready())
            return false;
        backdrop = box("backdrop", 0.0f, 0.0f, 1024.0f, 768.0f);
        label = box("label", 100.0f, 100.0f, 300.0f, 40.0f);
        if (!backdrop || !label)
            return false;
        label->order = 1;
        label->glyphs = {{-0.5f, -0.5f, -0.2f, 0.5f, 0.0f, 0.0f, 0.25f, 1.0f},
            {-0.2f, -0.5f, 0.1f, 0.5f, 0.25f, 0.0f, 0.5f, 1.0f}, {0.1f, -0.5f, 0.4f, 0.5f, 0.5f, 0.0f, 0.75f, 1.0f}};
        return gfx().createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &written) == GFX_OK;
    }
    GfxDevice& gfx() { return *video.device().gfxDevice(); }
    int32_t calls(const std::string& name) { return system->log().count(name); }
    Drawn next()
    {
        const Drawn before {false, calls("beginScene"), calls("drawPrimitive"), calls("present")};
        frame();
        EXPECT_TRUE(render.renderFrame());
        const bool skipped = render.frameSkipped();
        if (!skipped) {
            EXPECT_TRUE(video.device().endScene());
        }
        return {skipped, calls("beginScene") - before.scenes, calls("drawPrimitive") - before.draws,
            calls("present") - before.presents};
    }
    void writeTexture(uint32_t flags)
    {
        GfxLockedRect locked;
        ASSERT_EQ(written->lockRect(0, &locked, nullptr, flags), GFX_OK);
        ASSERT_EQ(written->unlockRect(0), GFX_OK);
    }
};

TEST(StillFrameRedraw, AnUnchangedFrameIsNotDrawnAndEachChangeDrawsItAgain)
{
    struct Case {
        const char* what;
        std::function<void(RedrawFrames&)> change;
        bool drawn;
    };
    const Case cases[] = {
        {"nothing changed", [](RedrawFrames&) {}, false},
        {"an item moved", [](RedrawFrames& f) { f.label->x += 1.0f; }, true},
        {"an item's colour", [](RedrawFrames& f) { f.label->colour.g = 0.25f; }, true},
        {"an item's alpha", [](RedrawFrames& f) { f.backdrop->colour.a = 0.75f; }, true},
        {"an item turned", [](RedrawFrames& f) { f.label->angle = 10.0f; }, true},
        {"a text of the same length with other glyphs", [](RedrawFrames& f) { f.label->glyphs[1].sx = 0.75f; },
            true},
        {"a hidden item", [](RedrawFrames& f) { f.label->setVisible(false); }, true},
        {"an item drawn in another order", [](RedrawFrames& f) { f.label->order = -1; }, true},
        {"a texture written", [](RedrawFrames& f) { f.writeTexture(0); }, true},
        {"a texture only read", [](RedrawFrames& f) { f.writeTexture(GFX_LOCK_READONLY); }, false},
        {"a texture let go", [](RedrawFrames& f) { f.written.reset(); }, true},
        {"the clear colour", [](RedrawFrames& f) { f.host.color = {0.5f, 0.5f, 0.5f}; }, true},
        {"a redraw asked for", [](RedrawFrames& f) { f.render.requestRedraw(); }, true},
        {"a still picture asked for", [](RedrawFrames& f) { f.render.captureStillPicture(); }, true},
        {"half a second later", [](RedrawFrames& f) { f.host.clocks.real.time += 0.5; }, false},
        {"a second later, unchanged: the safety net", [](RedrawFrames& f) { f.host.clocks.real.time += 1.0; },
            true},
        {"the clock set back", [](RedrawFrames& f) { f.host.clocks.real.time -= 0.5; }, true},
        {"the device objects made again",
            [](RedrawFrames& f) {
                f.render.deallocateRenderData();
                ASSERT_TRUE(f.render.allocate_device());
                ASSERT_TRUE(f.render.allocateRenderData(true));
            },
            true},
        {"every frame drawn by the settings", [](RedrawFrames& f) { f.video.currentSettings().redraw_unchanged = 1; },
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RedrawFrames frames;
        ASSERT_TRUE(frames.start());
        const RedrawFrames::Drawn first = frames.next();
        EXPECT_FALSE(first.skipped);
        EXPECT_EQ(first.scenes, 1);
        EXPECT_GT(first.draws, 0);
        EXPECT_EQ(first.presents, 1);
        const RedrawFrames::Drawn same = frames.next();
        EXPECT_TRUE(same.skipped) << "the same picture again";
        EXPECT_EQ(same.scenes, 0);
        EXPECT_EQ(same.draws, 0);
        EXPECT_EQ(same.presents, 0);
        c.change(frames);
        const RedrawFrames::Drawn changed = frames.next();
        EXPECT_EQ(changed.skipped, !c.drawn);
        EXPECT_EQ(changed.scenes, c.drawn ? 1 : 0);
        EXPECT_EQ(changed.presents, c.drawn ? 1 : 0);
        EXPECT_EQ(changed.draws > 0, c.drawn);
        frames.render.release();
    }
}

TEST(StillFrameRedraw, ALayerThatDrawsOutsideItsRecordsOrASceneDrawsEveryFrame)
{
    struct Case {
        const char* what;
        std::function<void(RedrawFrames&)> make;
    };
    test::FakeRenderScene scene;
    const Case cases[] = {
        {"a particle effect on the screen",
            [](RedrawFrames& f) { ASSERT_TRUE(f.label->particles.set(f.data(), *f.label, "sparks")); }},
        {"a video", [](RedrawFrames& f) { f.label->image.flags |= StillFrameImageSource::VIDEO; }},
        {"an animated texture", [](RedrawFrames& f) { f.label->mask.flags |= StillFrameImageSource::ANIMATED; }},
        {"a scene drawn under the layer", [&scene](RedrawFrames& f) { f.host.scene = &scene; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RedrawFrames frames;
        ASSERT_TRUE(frames.start());
        c.make(frames);
        for (int32_t i = 0; i < 3; ++i) {
            const RedrawFrames::Drawn drawn = frames.next();
            EXPECT_FALSE(drawn.skipped) << i;
            EXPECT_EQ(drawn.presents, 1) << i;
        }
        // Once it has gone, the next frame cannot count on the last one's
        // picture; the one after it can.
        frames.host.scene = nullptr;
        frames.label->particles.remove();
        frames.label->image.flags &= ~StillFrameImageSource::VIDEO;
        frames.label->mask.flags &= ~StillFrameImageSource::ANIMATED;
        EXPECT_FALSE(frames.next().skipped);
        EXPECT_TRUE(frames.next().skipped);
        frames.render.release();
    }
}

TEST(StillFrameRedraw, AFrameDrawnFromWhatWasGatheredMakesTheDeviceCallsOfAFrameDrawnAsEver)
{
    // The same layer once with every frame drawn the old way, once gathered
    // before the scene begins: the same calls, in the same order.
    std::vector<std::vector<std::string>> logs;
    for (const int32_t redrawAll : {1, 0}) {
        RedrawFrames frames;
        ASSERT_TRUE(frames.start());
        frames.video.currentSettings().redraw_unchanged = redrawAll;
        frames.host.color = {0.1f, 0.2f, 0.3f};
        frames.frame();
        frames.system->log().clear();
        EXPECT_TRUE(frames.render.renderFrame());
        EXPECT_FALSE(frames.render.frameSkipped());
        logs.push_back(frames.system->log().texts());
        frames.render.release();
    }
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_GT(logs[0].size(), 10u);
    EXPECT_EQ(logs[0], logs[1]);
}

TEST(StillFrameRedraw, TheLogSaysOnceWhichWayFramesAreDrawn)
{
    for (const int32_t redrawAll : {0, 1}) {
        RedrawFrames frames;
        ASSERT_TRUE(frames.start());
        frames.video.currentSettings().redraw_unchanged = redrawAll;
        for (int32_t i = 0; i < 3; ++i)
            (void)frames.next();
        EXPECT_EQ(frames.loggedTimes("Unchanged 2D frames are not drawn again"), redrawAll == 0 ? 1 : 0);
        EXPECT_EQ(frames.loggedTimes("Unchanged 2D frames are drawn again"), redrawAll == 1 ? 1 : 0);
        frames.render.release();
    }
}

TEST(StillFrameRedraw, TheSettingIsReadFromTheVideoSection)
{
    RedrawFrames frames;
    frames.start();
    VideoSettings settings;
    for (const auto& [text, expected] : std::vector<std::pair<std::string, int32_t>> {
             {"", 0}, {"redraw_unchanged = 1\n", 1}, {"redraw_unchanged = 0\n", 0}, {"redraw_unchanged = 7\n", 1}}) {
        SCOPED_TRACE(text);
        settings.redraw_unchanged = 0;
        frames.video.readSettings(test::iniFrom("[video]\n" + text), settings);
        EXPECT_EQ(settings.redraw_unchanged, expected);
    }
    frames.render.release();
}

} // namespace
} // namespace kv
