// A scene's particles as scripts and the scene's other objects reach them:
// renaming within the scene, the screen sprite's hidden list, links to the
// scene's models, teleports to its waypoints, and the script class
// "Particle" with its nine members. The scene runs without a renderer, so
// its particles have no effect data.
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "core/script/LuaTestState.h"
#include "core/script/bind/Module.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/particle/ParticleScript.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Calls a particle's script-facing functions inside a real scene held by an object repository.
// SetUp creates the scene and one particle, "chimney", of the data "smoke"; a test then acts on it
// and checks the return value, the changed state and the exact log text. Refusals return false and
// log the reason, so much of the checking goes through the log. The last test reaches the same
// particle from Lua.
class ParticleSceneTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The repository needs its data sources before createScene can look up "harbour".
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        smoke = scene->createParticle("smoke", "chimney", 1.0f, PoseMatrix::identity());
        ASSERT_NE(smoke, nullptr);
        // Drops what the set-up logged, so a test sees its own records alone.
        log->clear();
    }
    void TearDown() override { (void)scene->release(); }
    // Compares whole records, not parts of them, among those kept since the last clear.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    ScopedLogger log;
    // Declared before the repository, so the descriptions it was given outlive it.
    test::SceneResources resources{{}, {}, {{"harbour", "scene harbour\n"}}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    Particle* smoke = nullptr;
};

TEST_F(ParticleSceneTest, AFreshSceneAsksItsParticlesToWarmUpOnce)
{
    // The pending flag is set by hand; the first render update turns it into a warm-up request on
    // the particle and clears it.
    scene->sceneFlags |= Scene::SCENE_RENDER_UPDATE_PENDING;
    (void)scene->renderUpdate(CurrentTime(), 0);
    EXPECT_TRUE(smoke->has(PARTICLE_PREWARM_REQUEST));
    EXPECT_EQ(scene->sceneFlags & Scene::SCENE_RENDER_UPDATE_PENDING, 0u);
    // Asked once: a warm-up taken is not asked for again.
    smoke->setFlags(PARTICLE_PREWARM_REQUEST, false);
    (void)scene->renderUpdate(CurrentTime(), 0);
    // The scene's flag is gone by now, so the second update has no reason to ask again.
    EXPECT_FALSE(smoke->has(PARTICLE_PREWARM_REQUEST));
}

TEST_F(ParticleSceneTest, ARenameKeepsNamesUniqueInTheScene)
{
    ASSERT_NE(scene->createParticle("smoke", "funnel", 1.0f, PoseMatrix::identity()), nullptr);
    EXPECT_EQ(smoke->sceneIndex(), scene->selfLink());
    EXPECT_TRUE(smoke->rename("chimney")) << "its own name";
    EXPECT_FALSE(smoke->rename("funnel"));
    EXPECT_TRUE(logged("Particle with name [funnel] already exist in this scene"));
    EXPECT_EQ(smoke->name(), "chimney");
    // Longer names are cut to 127 characters, not refused.
    EXPECT_TRUE(smoke->rename(std::string(150, 'c')));
    EXPECT_EQ(smoke->name(), std::string(127, 'c'));
}

TEST_F(ParticleSceneTest, TheScreenSpritesHiddenList)
{
    Sprite* screen = scene->createSprite("panel", "screen", PoseMatrix::identity());
    ASSERT_NE(screen, nullptr);
    // Creating the sprite may log, and the record count below must start from 0.
    log->clear();
    EXPECT_TRUE(smoke->show_sprite("screen")) << "not hidden: true, nothing changes";
    EXPECT_TRUE(screen->hiddenParticles.empty());
    EXPECT_EQ(log->recordCount(), 0);

    EXPECT_TRUE(smoke->hide_sprite("screen"));
    EXPECT_TRUE(smoke->hide_sprite("screen"));
    // The sprite keeps the particle's link number, not a pointer, and a second hide adds no second
    // entry.
    EXPECT_EQ(screen->hiddenParticles, std::vector<int32_t>{smoke->selfLink()}) << "listed once";
    EXPECT_TRUE(logged("Script call: Hide particle [chimney] for sprite [screen]"));
    EXPECT_TRUE(smoke->show_sprite("screen"));
    EXPECT_TRUE(screen->hiddenParticles.empty());
    EXPECT_TRUE(logged("Script call: Show particle [chimney] for sprite [screen]"));

    EXPECT_FALSE(smoke->hide_sprite("map"));
    // The two spaces after "particle" belong to the compared text.
    EXPECT_TRUE(logged("Can't hide particle  [chimney] for sprite [map]: Sprite NOT found"));
    EXPECT_FALSE(smoke->show_sprite("map"));
    EXPECT_TRUE(logged("Can't show particle [chimney] for sprite [map]: Sprite NOT found"));

    // A detached particle belongs to no scene, so it is refused although a sprite named "screen"
    // exists.
    std::unique_ptr<Particle> loose = Particle::createDetached(nullptr, true, "loose", nullptr, "smoke");
    EXPECT_FALSE(loose->hide_sprite("screen"));
    EXPECT_TRUE(logged("script_hide_sprite: Particle [loose] is NOT 3d object"));
    EXPECT_FALSE(loose->show_sprite("screen"));
    EXPECT_TRUE(logged("script_show_sprite: Particle [loose] is NOT 3d object"));
}

TEST_F(ParticleSceneTest, LinksAndTeleportsReportWhatIsMissing)
{
    EXPECT_FALSE(smoke->link_object("mast", ""));
    EXPECT_TRUE(logged("Can't find game object with name [mast]"));
    // A failed link leaves two records, one from the search for the object and one from the
    // particle.
    EXPECT_TRUE(logged("Particle [chimney] link: Can't find parent object [mast] to link"));
    Model* lamp = scene->createModel("lamp", "lamp", PoseMatrix::identity());
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(smoke->link_object("lamp", ""));
    EXPECT_EQ(smoke->parentLink.parent.object(), static_cast<GameObject*>(lamp));
    EXPECT_TRUE(smoke->unlink());
    // A link word of 0 stands for no parent.
    EXPECT_EQ(smoke->parentLink.parent.word(), 0u);

    EXPECT_FALSE(smoke->teleport("", 0.0f));
    EXPECT_TRUE(logged("Fail teleport particle to empty destination: [chimney]->NULL"));
    EXPECT_FALSE(smoke->teleport("nowhere", 0.0f));
    EXPECT_TRUE(logged("Required waypoint with name [nowhere] to execute TELEPORT for particle object [chimney]"));
    const PoseMatrix gate = PoseMatrix::translation({2.0f, 0.0f, 0.0f});
    // This overload takes the waypoint's pose directly and moves 0.5 along its first axis: 2 + 0.5
    // = 2.5 on x.
    EXPECT_TRUE(smoke->teleport("gate", &gate, 0.5f));
    EXPECT_EQ(smoke->pose().origin, (Vector3{2.5f, 0.0f, 0.0f})) << "along the waypoint's first axis";
}

TEST_F(ParticleSceneTest, TheScriptClassHasItsNineMembers)
{
    test::LuaTestState lua;
    registerParticleScript(lua.L());
    const int32_t link = smoke->selfLink();
    // The function captures the link number and looks the object up at each call, so a particle
    // that is gone gives nil in Lua instead of a stale pointer.
    bind::Module(lua.L()).function("chimney", [this, link]() -> Particle* {
        return objects.alive(link) ? static_cast<Particle*>(objects.object(link)) : nullptr;
    }, "The chimney's smoke.");
    // An empty result means the chunk ran without error. The global "held" stays in the Lua state
    // for the rows below.
    ASSERT_EQ(lua.run("held = chimney()"), "");
    // The rows run in order on one particle, so what they set adds up. The reset comes after pause
    // and visible were changed and leaves both, as the checks after the loop show.
    const struct {
        const char* code;
        const char* answer;
    } cases[] = {
        {"return held:classof()", "Particle"},
        {"return tostring(held.pause)", "false"},
        {"held.pause = true return tostring(held.pause)", "true"},
        {"held.visible = false return tostring(held.visible)", "false"},
        {"held:reset() return 1", "1"},
        {"return tostring(held:teleport('nowhere', 1))", "false"},
        {"return tostring(held:unlink())", "true"},
        {"return tostring(held:link_object('mast', ''))", "false"},
        {"return tostring(held:hide_sprite('map'))", "false"},
        {"return tostring(held:show_sprite('map'))", "false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lua.eval(c.code), c.answer) << c.code;
    EXPECT_TRUE(smoke->paused());
    EXPECT_FALSE(smoke->visible());
    EXPECT_TRUE(logged("Hide particle [chimney] (smoke)"));
}

} // namespace
} // namespace kv
