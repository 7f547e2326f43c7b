// The script class "Object" on a pushed scene of the tower and its stairs
// (kvscene's writer): a script starts the door's animation, which opens the
// doorway, and asks whether the scene draws the crate on the stairs (a mesh
// chunk's stand-in, or a model file's model) as the camera in the tower
// looks through the doorway or away from it.
#include "core/script/LuaTestState.h"
#include "core/script/bind/Module.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelScript.h"
#include "model/ModelSettings.h"
#include "model/anim/AnimationLibraryFake.h"
#include "model/data/ModelFiles.h"
#include "render/device/mesh/KvMeshStream.h"
#include "scene/CameraCore.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDeviceFixture.h"
#include "support/PackageGame.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv {
namespace {

std::string crateChunk()
{
    std::unique_ptr<KvMeshStream> stream = KvMeshStream::create(2, 36);
    MemoryStream out;
    EXPECT_GT(KvMeshStream::writeChunk(*stream, out), 0);
    return test::contentsOf(out);
}

// A tower and its stairs joined by a doorway that the door opens.
const char* const TOWER_STAIRS_SOURCE = "scene harbour\n"
                                        "model door crate 0 1 -3\n"
                                        "model crate crate 0 1 -6\n"
                                        "area tower 0 2 0 3 2 3\n"
                                        "area stairs 0 2 -6 3 2 3\n"
                                        "portal doorway tower stairs 0 1 -3 1 1 0.1 door\n";

class ModelScriptTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        animations.add("open", 30, true, {"hinge"});
        sceneHost.animationManager = &animations.animations;
        ASSERT_TRUE(makeDevice(windowed(160, 120)) && render.initialize() && render.allocate_device());
        scene.setLightSets(lights.get());
        scene.setSceneData(lights.scenes()->findOrCreate("harbour", false), nullptr);
        ASSERT_TRUE(scene.initialize());
        host.scene = &scene;
        registerModelScript(lua.L());
        bind::Module(lua.L()).function("model", [this](const char* name) { return scene.findModel(name); },
            "The scene's model of that name.");
    }
    void TearDown() override
    {
        host.scene = nullptr;
        (void)scene.release();
    }

    test::SceneResources lights{{"harbour"}, {}, {{"harbour", TOWER_STAIRS_SOURCE}}};
    ObjectRepository objects;
    // The game's animations: the door's "open".
    test::AnimationLibraryFake animations;
    test::FakeSceneHost sceneHost;
    Scene scene{"harbour", &render, &sceneHost, &objects};
    test::LuaTestState lua;
};

// The crate as the stand-in of a mesh chunk, or as a model file's model.
class ModelScriptDrawnTest : public ModelScriptTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // The game's packages are open before the scene makes its models.
        if (GetParam()) {
            std::unique_ptr<KvModelDefault> crate = test::modelFromSource(test::CRATE_LIKE_SOURCE);
            ASSERT_TRUE(crate);
            std::unique_ptr<test::ModelFileBytes> files = test::writeModelFileBytes(*crate);
            game.loose("models/crate.mh4", test::contentsOf(files->header));
            game.loose("models/crate.mx4", test::contentsOf(files->data));
            ASSERT_TRUE(game.build());
            host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
            ASSERT_TRUE(host.database.initialize());
            modelSettings().textures = &render.textures();
            modelSettings().materialVideo = [this] { return MaterialVideo::of(render.video().currentSettings()); };
            modelSettings().renderQueue = &render.queue();
        } else {
            host.files["mesh/crate.kvms"] = crateChunk();
        }
        ModelScriptTest::SetUp();
    }
    void TearDown() override
    {
        ModelScriptTest::TearDown();
        modelSettings() = ModelSettings {};
    }
    test::PackageGame game {"[data#.pak]\nmodel.mh4 >> models\nmodel.mx4 >> models\n"};
};

TEST_P(ModelScriptDrawnTest, TheDoorsAnimationOpensTheViewOfTheStairs)
{
    ASSERT_TRUE(scene.push());
    // The loading step: the models' data comes in.
    ASSERT_TRUE(render.allocateRenderData(false));
    CameraCore* camera = scene.currentSceneCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(lua.run("door = model('door') crate = model('crate')"), "");
    scene.findModel("door")->addBone("hinge", PoseMatrix::identity());
    EXPECT_EQ(lua.eval("return crate:classof() .. ' ' .. crate:object_name()"), "Object crate");

    // The camera stands in the tower; turned round (about y by pi) it faces
    // the stairs along -z.
    PoseMatrix facingStairs = PoseMatrix::translation({0.0f, 1.0f, 1.0f});
    PoseMatrix facingAway = facingStairs;
    facingAway.rotation.row[0] = {-1.0f, 0.0f, 0.0f};
    facingAway.rotation.row[2] = {0.0f, 0.0f, -1.0f};
    const struct {
        const char* what;
        const char* script;
        const PoseMatrix& pose;
        const char* crateDrawn;
        // A model file's model is also judged by the camera's view, the
        // stand-in by the areas alone.
        const char* doorDrawnFromFile;
    } cases[] = {
        {"facing the stairs, the door still", "", facingStairs, "false", "true"},
        {"facing the stairs, the door animating", "door:sequence('[open]')", facingStairs, "true", "true"},
        {"facing away, the door animating", "", facingAway, "false", "false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(lua.run(c.script), "");
        // The world moves on: an animation that started is under way.
        CurrentTime step;
        step.world.delta = 0.1;
        step.game.delta = 0.1;
        scene.findModel("door")->animation.advance(step, false);
        camera->setPose(c.pose, CurrentTime {});
        camera->updateVisibility();
        scene.renderUpdate(CurrentTime {});
        // A model in its resource's render context is judged as the frame
        // builds the draw lists.
        ASSERT_TRUE(render.renderFrame());
        ASSERT_TRUE(device().endScene());
        EXPECT_EQ(lua.eval("return crate:drawn()"), c.crateDrawn);
        EXPECT_EQ(lua.eval("return door:drawn()"), GetParam() ? c.doorDrawnFromFile : "true")
            << "the door stands in both areas";
    }
    // Hidden, or without a mesh, a model is not drawn wherever the camera looks.
    (void)scene.findModel("door")->setVisible(false, -1.0f);
    EXPECT_EQ(lua.eval("return door:drawn()"), "false");
    ASSERT_TRUE(scene.pop());
}

INSTANTIATE_TEST_SUITE_P(StandInOrModelFile, ModelScriptDrawnTest, testing::Bool());

TEST_F(ModelScriptTest, AModelWithoutAMeshIsNeverDrawn)
{
    ASSERT_TRUE(scene.push());
    ASSERT_EQ(lua.run("crate = model('crate')"), "");
    scene.renderUpdate(CurrentTime {});
    EXPECT_EQ(lua.eval("return crate:drawn()"), "false");
}

} // namespace
} // namespace kv
