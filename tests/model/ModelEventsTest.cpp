// The events a model's animations fire: the texts it understands, what the
// far levels of detail drop, the particles, sounds and footsteps it starts,
// and the actions its controller or the scripts hear of.
#include "ModelTestSupport.h"

#include "core/script/ScriptEvent.h"
#include "core/time/CurrentTime.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariableType.h"
#include "model/ModelSettings.h"
#include "model/NullModelSceneHost.h"
#include "model/anim/AnimationInstance.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kv::test {
namespace {

// A scene that records the sounds, particles and script events asked of it.
class EventSceneFake final : public NullModelSceneHost {
public:
    // One record serves two lists. For sounds the fields are the arguments as they came; for
    // effects the name stays empty and the alias holds the effect's name.
    struct Sound {
        std::string name;
        Vector3 position;
        std::string alias;
    };
    // Label and arguments are copied into strings, so a test can compare them after the event
    // itself is gone.
    struct Posted {
        std::string label;
        std::vector<std::string> args;
    };

    // An unknown name gives an empty link, which the model reports as a particle that was not
    // found.
    GameObjectLink findParticle(const std::string& name) override
    {
        const auto found = particleLinks.find(name);
        return found == particleLinks.end() ? GameObjectLink {} : found->second;
    }
    // The map's index operator adds a false entry for a particle it has not met, so such a
    // particle counts as running.
    bool particlePaused(GameObjectLink particle) override { return paused[particle]; }
    void pauseParticle(GameObjectLink particle) override { paused[particle] = true; }
    void restartParticle(GameObjectLink particle) override
    {
        paused[particle] = false;
        // Restarts are counted beside the pause flag, because the flag alone could not tell one
        // restart from several.
        ++restarts[particle];
    }
    int32_t timeOfDay() const override { return 0; }
    // The position is written only when a camera is set; otherwise the result is false and the
    // caller's value stays untouched.
    bool cameraPosition(Vector3& out) const override
    {
        if (camera)
            out = *camera;
        return camera.has_value();
    }

    bool playPositionalSound(const std::string& name, const Vector3& position, const std::string& alias) override
    {
        sounds.push_back({name, position, alias});
        return true;
    }
    bool stopEffectSounds(const std::string& name) override
    {
        // Only the requested name is noted, and the list of played sounds keeps its entries. The
        // tests compare this name with the one the sound was played under.
        stopped.push_back(name);
        return true;
    }
    bool postScriptEvent(ScriptEvent& event) override
    {
        Posted out {event.label(), {}};
        for (int32_t i = 0; i < event.argCount(); ++i)
            out.args.emplace_back(event.arg(i));
        posted.push_back(out);
        return true;
    }
    bool playParticleEffect(const std::string& effect, const PoseMatrix& pose) override
    {
        // Of the pose only the origin is kept, and the effect's name goes into the alias.
        effects.push_back({{}, pose.origin, effect});
        return true;
    }

    // Keyed by the full name that the model asks for, such as "keeper.smoke".
    std::map<std::string, GameObjectLink> particleLinks;
    std::map<GameObjectLink, bool> paused;
    std::map<GameObjectLink, int32_t> restarts;
    // Empty means that the scene has no camera, which is how a row checks that a footstep then
    // raises no dust.
    std::optional<Vector3> camera;
    std::vector<Sound> sounds;
    std::vector<std::string> stopped;
    std::vector<Posted> posted;
    std::vector<Sound> effects;
};

// Holds a one-element model standing at (1, 0, 2) in the recording scene, with script variables of
// its own. Tests choose the level of detail through currentLod of element 0, fire event texts and
// then read the scene's lists and the log.
class ModelEventsTest : public ModelObjectTest {
protected:
    void SetUp() override
    {
        model = modelWith("keeper", {"body"});
        // Footsteps of a model out of view are dropped, so the flag is set by hand; no frame is
        // prepared here.
        model->flags |= ModelFlag::IN_VIEW;
        model->setSceneHost(&scene);
        (void)model->setPose(PoseMatrix::translation({1.0f, 0.0f, 2.0f}));
        // The settings are shared beyond this fixture and the function captures this, so TearDown
        // has to remove it before the fixture goes.
        modelSettings().scriptVariables = [this]() -> const ScriptVariable* { return &variables; };
        (void)variables.appendChild("other", VARIABLE_NUMBER);
        // Messages from the set-up are dropped, so the tests search only what their own events
        // logged.
        log->clear();
    }
    void TearDown() override
    {
        modelSettings().scriptVariables = nullptr;
        model->setSceneHost(nullptr);
    }
    // Fires without an animation instance and with the last argument true, which forces the event
    // past the check that the model may be seen. By default the event is one of entering, not
    // leaving.
    bool fire(const char* text, bool leaving = false)
    {
        return model->onAnimationEvent(nullptr, text, CurrentTime {}, leaving, true);
    }
    // Creates the cells along the path and sets the text of the last. A failed ASSERT returns from
    // this helper only; the calling test runs on and is marked as failed.
    void setVariable(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(variables.create(path));
        ScriptVariable* cell = variables.get(path);
        ASSERT_NE(cell, nullptr);
        cell->setText(text);
    }

    // The scene and the variables are declared before the model, so the model is destroyed first
    // and does not outlive what it points to.
    EventSceneFake scene;
    ScriptVariable variables {"globals"};
    std::unique_ptr<Model> model;
};

TEST_F(ModelEventsTest, EventTextsAreSplitAtTheirFirstEqualsSignAndUnknownOnesRefused)
{
    // The part before the first '=' is the kind and the rest its argument, so "thunder=loud=er"
    // gives "thunder" and "loud=er". A '=' in first place does not split, so "=x" is a kind with
    // an empty argument. Kinds are compared with their case, and a refused text returns false with
    // a message.
    const struct {
        const char* text;
        int32_t lod;
        bool handled;
        size_t sounds;
        const char* message;
        const char* what;
    } cases[] = {
        {"sound=bell", 0, true, 1, nullptr, "a sound at the nearest level plays"},
        {"sound=bell", 1, false, 0, nullptr, "dropped at level 1 by default"},
        {"sound=bell", 2, false, 0, nullptr, "dropped at level 2 by default"},
        {"=x", 0, false, 0, "Invalid animation event code [=x] with arg []", "a leading '=' does not split"},
        {"thunder=loud=er", 0, false, 0, "Invalid animation event code [thunder] with arg [loud=er]",
            "an unknown kind"},
        {"Sound=bell", 0, false, 0, "Invalid animation event code [Sound] with arg [bell]", "kinds keep their case"},
        {"footstep=up", 0, false, 0, "Invalid animation footstep type [up]", "an unknown footstep"},
        {"release_sounds", 0, true, 0, nullptr, "nothing to release without an instance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The level of element 0 decides whether an event is dropped. A sound dropped for its
        // level returns false as well, but those rows expect no message.
        model->element(0).currentLod = c.lod;
        scene.sounds.clear();
        log->clear();
        EXPECT_EQ(fire(c.text), c.handled);
        EXPECT_EQ(scene.sounds.size(), c.sounds);
        if (c.message) {
            EXPECT_TRUE(logged(c.message));
        }
    }
    model->element(0).currentLod = 0;
    // The table's last row plays nothing, so the one sound counted next belongs to this call.
    ASSERT_TRUE(fire("sound=bell"));
    ASSERT_EQ(scene.sounds.size(), 1u);
    EXPECT_EQ(scene.sounds[0].alias, "bell");
    EXPECT_EQ(scene.sounds[0].name, "") << "a model's own sound is unnamed";
    EXPECT_EQ(scene.sounds[0].position, (Vector3 {1.0f, 0.0f, 2.0f}));
}

// A sound played for an instance is filed under a group name, and FLAG_SOUND_PLAYED remembers that
// there is something to stop. Releasing stops the group by its name and clears the flag, so a
// second release is still handled but stops nothing.
TEST_F(ModelEventsTest, AnInstancesSoundsAreNamedByItsGroupAndReleasedTogether)
{
    AnimationInstance instance(*model, nullptr, AnimationInstance::FLAG_HAS_EVENTS);
    ASSERT_TRUE(model->onAnimationEvent(&instance, "sound=bell", CurrentTime {}, false, true));
    ASSERT_EQ(scene.sounds.size(), 1u);
    // The name is copied because it is compared again after the sound is released.
    const std::string group = scene.sounds[0].name;
    EXPECT_EQ(group.size(), 8u) << "eight hexadecimal digits";
    EXPECT_TRUE(instance.has(AnimationInstance::FLAG_SOUND_PLAYED));

    EXPECT_TRUE(model->onAnimationEvent(&instance, "release_sounds", CurrentTime {}, true, true));
    EXPECT_TRUE(scene.stopped.empty()) << "only entering";
    EXPECT_TRUE(model->onAnimationEvent(&instance, "release_sounds", CurrentTime {}, false, true));
    EXPECT_EQ(scene.stopped, std::vector<std::string> {group});
    EXPECT_FALSE(instance.has(AnimationInstance::FLAG_SOUND_PLAYED));
    EXPECT_TRUE(model->onAnimationEvent(&instance, "release_sounds", CurrentTime {}, false, true));
    EXPECT_EQ(scene.stopped.size(), 1u) << "nothing played since";

    // An instance released with its sound still playing stops it too.
    ASSERT_TRUE(model->onAnimationEvent(&instance, "sound=bell", CurrentTime {}, false, true));
    instance.releaseSounds();
    // The same group appears twice, so an instance keeps its name from one sound to the next.
    EXPECT_EQ(scene.stopped, (std::vector<std::string> {group, group}));
}

// With the last argument false the event depends on POTENTIALLY_VISIBLE. The first call returns
// false and plays nothing, so the single sound at the end comes from the second.
TEST_F(ModelEventsTest, AnUnforcedEventNeedsAModelThatMayBeSeen)
{
    model->flags &= ~ModelFlag::POTENTIALLY_VISIBLE;
    EXPECT_FALSE(model->onAnimationEvent(nullptr, "sound=bell", CurrentTime {}, false, false));
    model->flags |= ModelFlag::POTENTIALLY_VISIBLE;
    EXPECT_TRUE(model->onAnimationEvent(nullptr, "sound=bell", CurrentTime {}, false, false));
    EXPECT_EQ(scene.sounds.size(), 1u);
}

TEST_F(ModelEventsTest, ParticlesOfTheModelStartEnteringAndStopLeavingEvenWhereEnteringIsDropped)
{
    // The event text says only "smoke"; the model puts its own name and a dot in front before it
    // asks the scene.
    scene.particleLinks["keeper.smoke"] = 7;
    scene.paused[7] = true;
    // The steps act on one particle in turn and each relies on the state before it: paused,
    // running, paused. Leaving has to work at a level that drops entering, or a particle started
    // near the camera would run on after the model has moved away.
    const struct {
        int32_t lod;
        bool leaving;
        bool handled;
        bool paused;
        const char* what;
    } steps[] = {
        {1, false, false, true, "entering at level 1: dropped"},
        {0, false, true, false, "entering at level 0: restarted"},
        {1, true, true, true, "leaving at level 1: stopped"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        model->element(0).currentLod = step.lod;
        EXPECT_EQ(fire("particle=smoke", step.leaving), step.handled);
        EXPECT_EQ(scene.paused[7], step.paused);
    }
    EXPECT_EQ(scene.restarts[7], 1);

    model->element(0).currentLod = 0;
    // A missing particle is only logged; the event still counts as handled.
    EXPECT_TRUE(fire("particle=steam"));
    EXPECT_TRUE(logged("Can't play object [keeper] animation event: particle [keeper.steam] NOT found."));
}

// The controller is asked first, and an action it does not take is posted to the scripts with the
// model's name. Only entering posts: after the wave and the bow the count is 2, and it stays there
// once the controller takes the sit.
TEST_F(ModelEventsTest, AnActionGoesToTheScriptsUnlessTheControllerTakesIt)
{
    EXPECT_TRUE(fire("action=wave"));
    ASSERT_EQ(scene.posted.size(), 1u);
    EXPECT_EQ(scene.posted[0].label, "Animation callback");
    EXPECT_EQ(scene.posted[0].args, (std::vector<std::string> {"callback_animation_enter", "keeper", "wave"}));

    EXPECT_TRUE(fire("action=wave", true));
    EXPECT_EQ(scene.posted.size(), 1u) << "only entering";

    model->setController(ModelControllerType::Character);
    ASSERT_NE(model->controllerSlot(), nullptr);
    EXPECT_TRUE(fire("action=bow"));
    EXPECT_EQ(scene.posted.size(), 2u) << "a controller that does not take it";
    model->controllerSlot()->takesActions = true;
    EXPECT_TRUE(fire("action=sit"));
    EXPECT_EQ(scene.posted.size(), 2u) << "taken by the controller";
    EXPECT_EQ(model->controllerSlot()->calls().back(), "action sit");
}

// The alias is built from surface, category and a letter for the foot: l, r or t for a turn. The
// sound comes from the foot's bone where there is one and otherwise from the model's origin.
TEST_F(ModelEventsTest, AFootstepSoundsAtItsFootAndRaisesDustOnlyNearTheCamera)
{
    // The bone's offset (0.2, 0.1, 0) added to the model's place (1, 0, 2) gives the foot's
    // position (1.2, 0.1, 2) in the table.
    model->addBone("bip01 l foot", PoseMatrix::translation({0.2f, 0.1f, 0.0f}));
    // The rows lie on both sides of the dust's range: at the left foot the camera is about 0.9
    // away, at the turn about 2.2, and both raise dust, while 30.5 does not. Without a camera the
    // step is still heard.
    const struct {
        const char* type;
        std::optional<Vector3> camera;
        const char* sound;
        Vector3 at;
        size_t dust;
        const char* what;
    } cases[] = {
        {"left", Vector3 {1.0f, 1.0f, 2.0f}, "fs_default(male)l_##", {1.2f, 0.1f, 2.0f}, 1, "near: at the foot"},
        {"left", Vector3 {1.2f, 0.1f, 32.5f}, "fs_default(male)l_##", {1.2f, 0.1f, 2.0f}, 0, "30.5 away"},
        {"right", std::nullopt, "fs_default(male)r_##", {1.0f, 0.0f, 2.0f}, 0, "no right foot: the model"},
        {"turn", Vector3 {}, "fs_default(male)t_##", {1.0f, 0.0f, 2.0f}, 1, "turn"},
    };
    // The particle effect is named by this variable, so the recorded alias must read "dust".
    setVariable("sounds.footstep-repository.particle.default", "dust");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene.camera = c.camera;
        scene.sounds.clear();
        scene.effects.clear();
        ASSERT_TRUE(fire((std::string("footstep=") + c.type).c_str()));
        ASSERT_EQ(scene.sounds.size(), 1u);
        EXPECT_EQ(scene.sounds[0].alias, c.sound);
        EXPECT_EQ(scene.sounds[0].name, "");
        // Positions are compared with a tolerance, because adding the bone's offset to the model's
        // place rounds.
        EXPECT_NEAR(scene.sounds[0].position.x, c.at.x, 1e-5f);
        EXPECT_NEAR(scene.sounds[0].position.y, c.at.y, 1e-5f);
        EXPECT_NEAR(scene.sounds[0].position.z, c.at.z, 1e-5f);
        // Stops the test on a wrong count, so that the first effect is read only when it exists.
        ASSERT_EQ(scene.effects.size(), c.dust);
        if (c.dust) {
            EXPECT_EQ(scene.effects[0].alias, "dust");
        }
    }
    EXPECT_TRUE(fire("footstep=left", true)) << "leaving does nothing";
}

// The remap's default entry supplies the surface and the entry under the model's name the
// category, giving "stone" and "heavy". When the variables are taken away both fall back, to
// "default" and "male", and the category that could not be read is logged.
TEST_F(ModelEventsTest, TheScriptVariablesNameTheSurfaceAndTheCategory)
{
    setVariable("sounds.footstep-repository.physics-material-remap.default", "stone");
    setVariable("sounds.footstep-repository.object-category.keeper", "heavy");
    ASSERT_TRUE(fire("footstep=right"));
    ASSERT_EQ(scene.sounds.size(), 1u);
    EXPECT_EQ(scene.sounds[0].alias, "fs_stone(heavy)r_##");

    modelSettings().scriptVariables = nullptr;
    log->clear();
    ASSERT_TRUE(fire("footstep=right"));
    EXPECT_EQ(scene.sounds.back().alias, "fs_default(male)r_##");
    EXPECT_TRUE(logged("\n\nCan't find script variable [.sounds.footstep-repository.object-category.keeper]"));
}

// Being the main character makes up for being out of view, and the later calls rest on that
// because IN_VIEW stays clear. The level still counts: 2 drops the footstep while 1 lets it
// through, unlike a plain sound, which level 1 drops.
TEST_F(ModelEventsTest, FootstepsOfAModelNobodySeesAreDropped)
{
    model->flags &= ~ModelFlag::IN_VIEW;
    EXPECT_FALSE(fire("footstep=left"));
    model->flags |= ModelFlag::MAIN_CHARACTER;
    EXPECT_TRUE(fire("footstep=left"));
    model->element(0).currentLod = 2;
    EXPECT_FALSE(fire("footstep=left")) << "level 2 footsteps are off by default";
    model->element(0).currentLod = 1;
    EXPECT_TRUE(fire("footstep=left")) << "level 1 footsteps are on";
}

} // namespace
} // namespace kv::test
