// The first frame after a saved game is restored, on the null graphics
// layer whose call log shows where each draw went: the restored scene's
// models (model files of the game) are drawn into that very frame, and the
// mirror pass of the sea, which reports its plane, runs in it.
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "app/ThisMainLoop.h"
#include "core/script/ScriptEngine.h"
#include "model/data/ModelFiles.h"
#include "platform/gfx/null/GfxCallLog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

// Loads the scene, saves, and restores the save in the next queued event;
// the restore leaves the still-frame camera, which the game sets back as
// the sample does.
constexpr const char* RESTORING_GAME = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
function enter()
    log("load " .. tostring(game:load("lighthouse")))
    log("save " .. tostring(game:save("s1")))
    sendEvent("back")
end
function back()
    log("restore " .. tostring(game:restore("s1")))
    world.camera = World.Observer
end
)";

// The sea: a wide plane of water under the cube, in a texture the engine
// makes itself.
constexpr const char* SEA_SOURCE = R"(
element water receives
material kind 27 texture procwhitemap weight 0.8
lod 0 plane 60 60 at 0 -1.2 0
lod 1 plane 60 60 at 0 -1.2 0
lod 2 plane 60 60 at 0 -1.2 0
)";

// The cube over the water, in the same texture.
constexpr const char* CUBE_SOURCE = R"(
element body casts
material kind 6 texture procwhitemap weight 1
lod 0 box 1.4 1.4 1.4
lod 1 box 1.4 1.4 1.4
lod 2 box 1.4 1.4 1.4
)";

// The cube's mesh: six faces of two triangles.
constexpr int32_t CUBE_TRIANGLES = 12;

// What one frame drew, from the null device's calls up to its present.
struct FrameDraws {
    // Draws of the cube's triangles into the window's back buffer: the
    // scene's pass, not the 2D layer's quads.
    int32_t cubeIntoBackBuffer = 0;
    // Draws into another target under a clip plane: the mirror's pass.
    int32_t clippedIntoTargets = 0;
    bool presented = false;
};

FrameDraws drawsOfFrame(const std::vector<platform::GfxCall>& calls, size_t first)
{
    struct Draw {
        double target;
        bool clipped;
        double primitives;
    };
    std::vector<Draw> draws;
    // The frame starts on the back buffer; which id that is, the target in
    // force at the present tells.
    constexpr double START_TARGET = -1.0;
    double target = START_TARGET;
    bool clipped = false;
    FrameDraws result;
    for (size_t i = first; i < calls.size() && !result.presented; ++i) {
        const platform::GfxCall& call = calls[i];
        if (call.name == "setRenderTarget" && call.args.size() == 2 && call.args[0] == 0.0) {
            target = call.args[1];
            clipped = false;
        } else if (call.name == "setClipPlane") {
            clipped = true;
        } else if (call.name == "drawPrimitive" && call.args.size() == 3) {
            draws.push_back({target, clipped, call.args[2]});
        } else if (call.name == "drawIndexedPrimitive" && call.args.size() == 6) {
            draws.push_back({target, clipped, call.args[5]});
        } else if (call.name == "present") {
            result.presented = true;
        }
    }
    for (const Draw& draw : draws) {
        const bool backBuffer = draw.target == START_TARGET || draw.target == target;
        if (backBuffer && draw.primitives == CUBE_TRIANGLES)
            ++result.cubeIntoBackBuffer;
        if (!backBuffer && draw.clipped)
            ++result.clippedIntoTargets;
    }
    return result;
}

TEST(GameRestoreFrame, TheFirstFrameAfterARestoreDrawsTheSceneAndItsMirror)
{
    test::GameCoreFixture game;
    game.folder.dir.write("src/data.txt", "[game#.pak]\nscripts.lua >> scripts\nvar.ptxt4 >> variables\n"
                                          "loc.ptxt4 >> locale\nlight.ls >> lighting\n"
                                          "scene.ms4 >> scenes\nsky.sky >> sky\nwaypoints.wp >> waypoints\n"
                                          "sprite.sprite >> sprites\nmodel.mh4 >> models\nmodel.mx4 >> models\n");
    for (const auto& [name, source] : {std::pair {"cube", CUBE_SOURCE}, std::pair {"sea", SEA_SOURCE}}) {
        std::unique_ptr<KvModelDefault> model = test::modelFromSource(source);
        ASSERT_TRUE(model) << name;
        std::unique_ptr<test::ModelFileBytes> files = test::writeModelFileBytes(*model);
        game.folder.dir.write(std::string("src/models/") + name + ".mh4", test::contentsOf(files->header));
        game.folder.dir.write(std::string("src/models/") + name + ".mx4", test::contentsOf(files->data));
    }
    game.folder.script("main.lua", RESTORING_GAME);
    game.folder.gameIni("[debug]\nenable_script_log_msg = yes\n[video]\nwindowMode = YES\nwaterReflection = YES\n");
    ASSERT_TRUE(game.folder.build());
    test::TestGame& core = game.make();
    ASSERT_TRUE(core.initSystem());
    ASSERT_TRUE(core.initEngine());
    ASSERT_NE(game.windowGfx, nullptr);
    ASSERT_EQ(core.scriptEngine().runChecked("game_start"), SCRIPT_RUN_CALLED);
    // The frame that runs the queued events: the load, the save and the restore.
    core.mainLoop().pumpOnce();
    ASSERT_TRUE(game.logged("log():restore true"));
    const size_t restored = game.windowGfx->log().calls().size();
    core.mainLoop().pumpOnce();
    const FrameDraws first = drawsOfFrame(game.windowGfx->log().calls(), restored);
    ASSERT_TRUE(first.presented) << "the frame after the restore is shown";
    EXPECT_EQ(first.cubeIntoBackBuffer, 1) << "the restored scene's cube in the frame";
    EXPECT_GE(first.clippedIntoTargets, 1) << "the mirror pass draws the cube";
}

} // namespace
} // namespace kv
