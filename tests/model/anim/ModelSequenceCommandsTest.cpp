// The commands that animate a model: body and face sequences and their idle
// forms, crowd groups and the animation rules a placing pose brings.
#include "AnimationFixture.h"
#include "ChannelNames.h"

#include "model/ModelFlags.h"

#include <cstring>
#include <functional>

namespace kv::test {
namespace {

// Plays animation commands on one model and reads back which names stand on its channels, whether
// the channels are marked active and what was logged. Set-up registers a handful of animations and
// gives the model its data name; the table tests then clear channels and log before each row,
// because the same model serves all rows. Commands arrive as bracketed lists or as a "$" group,
// which the scene resolves through its crowd table. The last test takes another road: rules arrive
// with pose settings, wait behind a pending flag and start on the push.
class ModelSequenceCommandsTest : public AnimationTest {
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        // "fly" and "frown" are left out of this list on purpose: the tests use them as names that
        // cannot be played.
        for (const char* name : {"walk", "run", "wave", "smile", "blink"})
            addAnimation(name, makeAnimation(11, true, {{"bip01", slide}}));
        // The data name is the second half of a crowd key, as in "fishers villager", and the name
        // the log lines print after "model".
        model->dataName = "villager";
    }

    // Channel 0 carries the body and channel 1 the face, so a command that lands on the wrong one
    // shows up in both lists.
    std::vector<std::string> body() const { return channelAnimations(model->animation.channels[0]); }
    std::vector<std::string> face() const { return channelAnimations(model->animation.channels[1]); }
    bool channelsActive() const { return (model->animation.flags & ModelAnimation::FLAG_CHANNELS_ACTIVE) != 0; }

    static ModelAnimationRule rule(const char* id, std::vector<std::pair<const char*, float>> animations)
    {
        ModelAnimationRule made;
        // Copies the letters without a terminator, so an id must fit the fixed array and the bytes
        // behind it are left as the record was constructed. The names below are copied the same
        // way.
        std::memcpy(made.id.data(), id, std::strlen(id));
        for (const auto& [name, speed] : animations) {
            // The reference holds only until the next emplace_back, so each animation is filled in
            // before the following one is added.
            ModelRuleAnimation& played = made.animations.emplace_back();
            std::memcpy(played.name.data(), name, std::strlen(name));
            played.speed = speed;
        }
        return made;
    }
};

using Names = std::vector<std::string>;

TEST_F(ModelSequenceCommandsTest, EachCommandPlaysOnItsChannelOrSaysWhyNot)
{
    // An idle of one animation still plays and returns true, but leaves this warning, which quotes
    // the command's text between braces.
    const std::string singleIdle = "Animation idle must be at least 2 different animations or more. Don't use idle "
                                   "in case of single animation. (object [hero], model [villager]), animation {[walk]}";
    const std::string singleFaceIdle = "Face idle must be at least 2 different animations or more. Don't use idle in "
                                       "case of single animation. (object [hero], model [villager]), animation "
                                       "{[smile]}";
    const struct {
        const char* what;
        std::function<bool(Model&)> command;
        bool result;
        Names body;
        Names face;
        // Counted on the body channel only. "[walk][wave]" leaves 2 items there, while "[walk]"
        // falls back to a plain sequence and leaves 0.
        size_t idleItems;
        std::string logged;
    } cases[] = {
        {"a body sequence", [](Model& m) { return m.sequence("[walk][run]"); }, true, {"walk", "run"}, {}, 0, ""},
        {"a face sequence", [](Model& m) { return m.face_sequence("[smile]"); }, true, {}, {"smile"}, 0, ""},
        {"an unknown animation", [](Model& m) { return m.sequence("[fly]"); }, false, {}, {}, 0,
            "Fail to play animation sequence for object [hero]"},
        {"an unknown face animation", [](Model& m) { return m.face_sequence("[frown]"); }, false, {}, {}, 0,
            "Fail to play face animation sequence for object [hero]"},
        {"a face text naming a group is no group", [](Model& m) { return m.face_sequence("$crowd"); }, false, {},
            {}, 0, "Fail to play face animation sequence for object [hero]"},
        {"an idle of two", [](Model& m) { return m.sequence_idle("[walk][wave]"); }, true, {"walk", "wave"}, {}, 2,
            ""},
        {"an idle of one plays as a sequence", [](Model& m) { return m.sequence_idle("[walk]"); }, true, {"walk"},
            {}, 0, singleIdle},
        {"a face idle of one plays as a face sequence", [](Model& m) { return m.face_sequence_idle("[smile]"); },
            true, {}, {"smile"}, 0, singleFaceIdle},
        {"an idle that does not parse", [](Model& m) { return m.sequence_idle("[fly][walk]"); }, false, {}, {}, 0,
            "Fail to play animation sequence IDLE for object [hero]"},
        {"a face idle that does not parse", [](Model& m) { return m.face_sequence_idle("[fly]"); }, false, {}, {},
            0, "Fail to play face animation sequence IDLE for object [hero]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset a failing row would still see the animations and the active flag of
        // the row before it.
        model->animation.channels[0].clear();
        model->animation.channels[1].clear();
        model->animation.flags = 0;
        log->clear();
        EXPECT_EQ(c.command(*model), c.result);
        EXPECT_EQ(body(), c.body);
        EXPECT_EQ(face(), c.face);
        // The flags started at 0, so the active bit can only come from this command: set on
        // success, still clear after a failure.
        EXPECT_EQ(channelsActive(), c.result);
        EXPECT_EQ(static_cast<size_t>(model->animation.channels[0].idleSequence().items.count()), c.idleItems);
        // An empty text demands a silent log, not merely one without a certain message.
        if (c.logged.empty()) {
            EXPECT_EQ(log->recordCount(), 0) << log->lastText();
        } else {
            EXPECT_TRUE(logged(c.logged)) << log->lastText();
        }
    }
}

TEST_F(ModelSequenceCommandsTest, TheControllerHearsOfEverySequenceThatParses)
{
    model->setController(ModelControllerType::Character);
    ASSERT_NE(model->controllerSlot(), nullptr);
    // Counts the "disable" calls the controller has recorded so far, and is evaluated afresh at
    // each use.
    const auto disables = [&] {
        const auto& calls = model->controllerSlot()->calls();
        return std::count(calls.begin(), calls.end(), "disable");
    };
    EXPECT_TRUE(model->sequence("[walk]"));
    EXPECT_TRUE(model->face_sequence_idle("[smile][blink]"));
    EXPECT_FALSE(model->sequence("[fly]"));
    // One for the body sequence and one for the face idle; "[fly]" fails without reaching the
    // controller, or the count would be 3.
    EXPECT_EQ(disables(), 2);
}

TEST_F(ModelSequenceCommandsTest, WithoutTheScenesAnimationsNothingPlays)
{
    // Two separate gaps are tried: first no scene at all, then a scene that has no animation
    // manager. Both must end in the ordinary failure message.
    model->setSceneHost(nullptr);
    EXPECT_FALSE(model->sequence("[walk]"));
    EXPECT_TRUE(logged("Fail to play animation sequence for object [hero]"));
    scene.animationManager = nullptr;
    model->setSceneHost(&scene);
    EXPECT_FALSE(model->face_sequence_idle("[smile][blink]"));
    EXPECT_TRUE(logged("Fail to play face animation sequence IDLE for object [hero]"));
    EXPECT_TRUE(body().empty() && face().empty());
}

TEST_F(ModelSequenceCommandsTest, ACrowdGroupPlaysTheBodyAndFaceTextsOfItsEntry)
{
    // The key is the group, a space and the model's data name; the value holds the body text, then
    // the face text.
    scene.crowd["fishers villager"] = {"[walk][run]", "[smile]"};
    // An entry whose text names its own group again.
    scene.crowd["echo villager"] = {"$echo", "[blink]"};
    scene.crowd["walkers villager"] = {"[walk]", ""};
    const struct {
        const char* what;
        const char* text;
        bool result;
        Names body;
        Names face;
        std::string logged;
    } cases[] = {
        {"an entry for the model", "$fishers", true, {"walk", "run"}, {"smile"}, ""},
        {"no entry for the model", "$sailors", false, {}, {},
            "Can't map object [hero] model [villager] to group [$sailors]: Animation play failed"},
        {"an entry naming a group is played as it stands", "$echo", true, {}, {"blink"},
            "Fail to play animation sequence for object [hero]"},
        {"an entry without a face text leaves the face alone", "$walkers", true, {"walk"}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        model->animation.channels[0].clear();
        model->animation.channels[1].clear();
        scene.crowdQueries.clear();
        log->clear();
        // For "$echo" the body text fails and is logged, yet the face text plays and the command
        // still returns true.
        EXPECT_EQ(model->sequence(c.text), c.result);
        EXPECT_EQ(body(), c.body);
        EXPECT_EQ(face(), c.face);
        // Skipping the "$" turns "$echo" into the query "echo villager 0". Were the entry's own
        // "$echo" resolved as a group again, a second query would stand in this list.
        EXPECT_EQ(scene.crowdQueries, Names{std::string(c.text + 1) + " villager 0"}) << "one look-up only";
        if (c.logged.empty()) {
            EXPECT_EQ(log->recordCount(), 0) << log->lastText();
        } else {
            EXPECT_TRUE(logged(c.logged)) << log->lastText();
        }
    }
}

TEST_F(ModelSequenceCommandsTest, APosesLastRuleStartsWhenTheModelIsPushed)
{
    ModelProperty settings;
    settings.textureSet = 0;
    std::memcpy(settings.lightRules[1].data(), "dusk", 4);
    // Three rules have the indices 0 to 2, so the last one, "rest", is the one expected in the
    // selection after the push.
    settings.rules = {rule("idle", {{"wave", 1.0f}}), rule("work", {{"walk", 1.0f}}),
        rule("rest", {{"run", 2.0f}, {"smile", 0.5f}})};
    // Applying the settings copies both rule lists at once but only marks the start as pending;
    // playing is left to the push.
    model->applyPoseSettings(settings);
    EXPECT_NE(model->flags & ModelFlag::POSE_SETTINGS_PENDING, 0u);
    EXPECT_EQ(model->properties.rules, settings.rules);
    EXPECT_EQ(model->properties.lightRules, settings.lightRules);
    EXPECT_TRUE(body().empty()) << "nothing plays before the push";

    ASSERT_TRUE(model->push());
    EXPECT_EQ(model->flags & ModelFlag::POSE_SETTINGS_PENDING, 0u);
    EXPECT_EQ(model->ruleSelection[0], 2);
    // -1 means the second slot has selected no rule; only the first slot follows the pose's last
    // rule.
    EXPECT_EQ(model->ruleSelection[1], -1);
    EXPECT_EQ(body(), (Names{"run", "smile"})) << "both animations of the last rule, in order, on the body";
    // Instance 0 is "run", whose rule asks for speed 2.0, so the speed travels from the rule to
    // the playing animation.
    EXPECT_FLOAT_EQ(model->animation.channels[0].instance(0)->timing.speed, 2.0f);

    // A slot that selects nothing plays nothing and is no failure; a rule
    // whose animation cannot be played fails.
    EXPECT_TRUE(model->playPropertyRule(1));
    model->properties.rules.push_back(rule("fly", {{"fly", 1.0f}}));
    // The appended rule has index 3, behind the three from the settings. Its animation "fly" is
    // not registered, so the slot now selects something that cannot play.
    model->ruleSelection[1] = 3;
    EXPECT_FALSE(model->playPropertyRule(1));
    EXPECT_TRUE(model->pop(false));
}

} // namespace
} // namespace kv::test
