// The walking character on a model whose rules map is the keeper's: it
// stands idle, walks to a waypoint (turned to face it, carried by the walk's
// root motion) and stands idle again when there; its record carries the
// walk and the animation control; the game's controllers come through the
// models' maker hook.
#include "model/anim/AnimRulesFiles.h"

#include "character/Character.h"
#include "core/stream/MemoryStream.h"
#include "model/ModelControllerFactory.h"
#include "model/ModelFlags.h"
#include "model/anim/AnimationChannel.h"
#include "model/anim/AnimationInstance.h"
#include "model/data/KvMesh.h"

#include <gtest/gtest.h>

#include <map>

namespace kv::test {
namespace {

// Two rules for the same stance, told apart by movement: idle and rotate play the idle loop, walk
// and run play the walk loop. The sequence of animations seen on the body channel therefore shows
// which rule was picked.
constexpr const char* KEEPER_RULES = R"(
name keeper
rule stance
stance stand
movement idle rotate
sequence idle
item idle loop
rule stance
stance stand
movement walk run
item walk loop
)";

// Set on the hips bone, whose track holds the walk's forward travel. The walk test relies on that
// travel moving the model itself.
constexpr uint8_t MESH_BONE_ROOT_MOTION = 0x04;

// Five centimetres forward (+z, the model's front) a frame.
BoneTransform stride(int32_t frame)
{
    BoneTransform t;
    t.translation.z = 0.05f * static_cast<float>(frame);
    return t;
}

// The idle track is the identity in every frame, so standing adds no travel to the model.
BoneTransform still(int32_t)
{
    return BoneTransform {};
}

// Installs the models' controller maker for one test.
class ScopedMaker {
public:
    // Setting a maker returns the one it replaces. That one is kept here and put back by the
    // destructor, so the hook is restored even when an assertion leaves the test early. Copying is
    // deleted because two owners would both restore it.
    explicit ScopedMaker(ModelControllerMaker maker) : previous_(setModelControllerMaker(std::move(maker))) {}
    ~ScopedMaker() { (void)setModelControllerMaker(std::move(previous_)); }
    ScopedMaker(const ScopedMaker&) = delete;
    ScopedMaker& operator=(const ScopedMaker&) = delete;

private:
    ModelControllerMaker previous_;
};

// Builds a one-bone model that can walk and stand, with the rules map and a waypoint. Tests
// install maker() through ScopedMaker, add the control by name and then drive the model with
// step(), reading the result from body(), position() and getState(). Some tests build a Character
// directly on the model instead, which needs no hook.
class CharacterTest : public AnimControlTest {
protected:
    void SetUp() override
    {
        AnimControlTest::SetUp();
        MeshBone hips;
        hips.name = "bip01";
        hips.flagByte = MESH_BONE_ROOT_MOTION;
        mesh.bones = {hips};
        ModelAnimation& player = model->animation;
        (void)player.skeleton.addBone(0, mesh);
        // The bone has to be in the skeleton before the rebind, and its name is the one the
        // animation tracks use.
        player.rebind();
        model->animationSkeleton = &player.skeleton;
        model->flags |= ModelFlag::POTENTIALLY_VISIBLE;
        // The same name the rules map is added under below; the tests find the control using that
        // map.
        model->dataName = "keeper";
        addAnimation("walk", makeAnimation(25, true, {{"bip01", stride}}));
        addAnimation("idle", makeAnimation(25, true, {{"bip01", still}}));
        ASSERT_TRUE(addMap("keeper", KEEPER_RULES));
        // Two units from the origin, since 1.2² + 1.6² = 4, which makes the direction to it
        // exactly (0.6, 0, 0.8).
        waypoints["near"] = PoseMatrix::translation({1.2f, 0.0f, 1.6f});
    }

    Character::WaypointLookup lookup()
    {
        // Null stands for an unknown name. A found pointer goes straight into the map, whose
        // entries stay in place when others are added. The lambda holds the fixture, so it must
        // not be called after the test.
        return [this](const std::string& name) -> const PoseMatrix* {
            const auto found = waypoints.find(name);
            return found == waypoints.end() ? nullptr : &found->second;
        };
    }
    ModelControllerMaker maker()
    {
        return [this](ModelControllerType type, Model& owner) -> std::unique_ptr<ModelControllerSlot> {
            if (type == ModelControllerType::Character)
                return std::make_unique<Character>(owner, lookup());
            // Kinds other than the character get a plain slot, so a test can tell by dynamic_cast
            // which branch was taken.
            return std::make_unique<ModelControllerSlot>(type, &owner);
        };
    }
    // The cast is unchecked: call this only after add_control has made a character with maker()
    // installed.
    Character& character() { return *static_cast<Character*>(model->controllerSlot()); }

    // One frame of the model's own steps.
    void step(double dt = 0.05)
    {
        (void)model->simulate(worldStep(dt), 0);
        (void)model->update(worldStep(dt), 0);
    }
    // The newest animation on the body channel; "" without one.
    std::string body() const
    {
        const std::vector<std::string> names = playing(AnimControl::STANCE_CHANNEL);
        return names.empty() ? "" : names.back();
    }
    Vector3 position() const
    {
        PoseMatrix pose;
        (void)model->getWorldPose(pose);
        return pose.origin;
    }

    KvMesh mesh;
    std::map<std::string, PoseMatrix> waypoints;
};

TEST_F(CharacterTest, TheRulesPickIdleThenWalkThenIdleAsTheWalkStartsAndEnds)
{
    ScopedMaker installed(maker());
    ASSERT_TRUE(model->add_control("Character"));
    ASSERT_EQ(model->controllerSlot()->type(), ModelControllerType::Character);
    EXPECT_EQ(character().animControl().mapName(), "keeper");
    EXPECT_TRUE(character().animControl().enabled());

    std::vector<std::string> picked;
    // Notes the animation only when it differs from the last one noted, so many frames of one loop
    // count once and the list reads as a sequence of changes.
    const auto note = [&] {
        if (picked.empty() || picked.back() != body())
            picked.push_back(body());
    };
    // note() sits in the loop's increment, so it runs after each step and sees that step's result.
    for (int i = 0; i < 3; ++i, note())
        step();
    // The attribute is matched without regard to case: "Movement" here and "movement" below both
    // answer.
    EXPECT_EQ(character().getState("Movement"), "idle");

    // The walk state and the turn are checked before any further step, so both must happen inside
    // this call.
    ASSERT_TRUE(model->setDirectControlTarget("near", false));
    EXPECT_TRUE(character().isMoving());
    EXPECT_EQ(character().getState("movement"), "walk");
    EXPECT_EQ(character().getState("direction"), "fw");
    PoseMatrix facing;
    (void)model->getWorldPose(facing);
    // Row 2 of the rotation is the model's front in the world, so it should equal the unit
    // direction to the waypoint: 1.2 / 2 = 0.6 and 1.6 / 2 = 0.8.
    EXPECT_NEAR(facing.rotation.row[2].x, 0.6f, 1e-4f) << "turned to face the waypoint";
    EXPECT_NEAR(facing.rotation.row[2].z, 0.8f, 1e-4f);

    const float before = length(waypoints["near"].origin - position());
    int frames = 0;
    // The limit of 400 frames turns a walk that never arrives into a failure instead of an endless
    // loop.
    for (; character().isMoving() && frames < 400; ++frames, note())
        step();
    ASSERT_LT(frames, 400) << "the walk ends";
    const Vector3 there = position();
    EXPECT_LT(length(waypoints["near"].origin - there), Character::ARRIVAL_DISTANCE);
    EXPECT_LT(length(waypoints["near"].origin - there), before) << "the walk's root motion carried the model";
    // A few more frames let the rules choose again after the walk has ended, which adds the
    // closing "idle".
    for (int i = 0; i < 3; ++i, note())
        step();
    EXPECT_EQ(picked, (std::vector<std::string> {"idle", "walk", "idle"}));
    EXPECT_EQ(character().getState("movement"), "idle");
    EXPECT_EQ(character().getState("direction"), "none");
}

TEST_F(CharacterTest, StayEndsTheWalkAndUnknownWaypointsAreRefused)
{
    ScopedMaker installed(maker());
    ASSERT_TRUE(model->add_control("character"));
    step();
    // An unknown name gives false and a log line, and leaves the character standing.
    EXPECT_FALSE(character().go2waypoint("far"));
    EXPECT_TRUE(logged("Character [hero]: no waypoint [far] to walk to"));
    EXPECT_FALSE(character().isMoving());
    ASSERT_TRUE(character().go2waypoint("near"));
    step();
    EXPECT_EQ(body(), "walk");
    EXPECT_TRUE(character().stay());
    // The body channel is read after another step, in which the rules can answer the changed
    // movement.
    step();
    EXPECT_FALSE(character().isMoving());
    EXPECT_EQ(body(), "idle");
}

TEST_F(CharacterTest, StateNamesAnswerByAttribute)
{
    Character walker(*model, lookup());
    // Each case lists the complete log it expects. An unknown name logs two lines, the bad name
    // and then the possible values; an empty name logs only the second. Both answer with an empty
    // string.
    const struct {
        const char* attribute;
        const char* answer;
        std::vector<std::string> messages;
    } cases[] = {
        {"stance", "stand", {}},
        {"LOOK", "middle", {}},
        {"action", "none", {}},
        {"speed", "",
         {"Invalid CONTROLLER_ATTRIBUTES map name [speed]",
          "Unsupported character controller state value. Possible values is: [action, stance, movement, direction "
          "and look]"}},
        {"", "",
         {"Unsupported character controller state value. Possible values is: [action, stance, movement, direction "
          "and look]"}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the comparison sees only the lines of this getState call.
        log->clear();
        EXPECT_EQ(walker.getState(c.attribute), c.answer) << c.attribute;
        std::vector<std::string> messages;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            messages.push_back(log->record(i).text);
        EXPECT_EQ(messages, c.messages) << c.attribute;
    }
}

TEST_F(CharacterTest, TheRecordCarriesTheWalkAndTheControlAndRefusesOthers)
{
    Character walker(*model, lookup());
    ASSERT_TRUE(walker.go2waypoint("near"));
    // One update lets the control choose a rule, so the rule index compared after reading comes
    // from a running control.
    walker.update();
    MemoryStream out;
    const int32_t written = walker.write(out);
    ASSERT_GT(written, 0);
    const std::string bytes = contentsOf(out);
    ASSERT_EQ(static_cast<int32_t>(bytes.size()), written);

    Character read(*model, lookup());
    MemoryStream in = memoryStreamOf(bytes);
    // Reading must use exactly as many bytes as were written, or whatever follows in a stream
    // would be read from the wrong place.
    ASSERT_EQ(read.read(in), written);
    EXPECT_TRUE(read.isMoving());
    EXPECT_EQ(read.getState("movement"), "walk");
    EXPECT_EQ(read.animControl().mapName(), "keeper");
    EXPECT_EQ(read.animControl().ruleIndex, walker.animControl().ruleIndex);

    // Copies the good record and overwrites four bytes at the given offset. Each bad record thus
    // differs from a valid one in a single field: offset 0 is the kind, offset 4 the walk flag.
    const auto patched = [&bytes](size_t at, uint32_t value) {
        std::string copy = bytes;
        std::memcpy(copy.data() + at, &value, sizeof(value));
        return copy;
    };
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"another kind", patched(0, 2)},
        {"a walk flag that is no flag", patched(4, 7)},
        {"a cut record", bytes.substr(0, bytes.size() - 3)},
        {"only the head", bytes.substr(0, 10)},
    };
    for (const auto& c : bad) {
        Character refused(*model, lookup());
        MemoryStream stream = memoryStreamOf(c.bytes);
        EXPECT_LT(refused.read(stream), 0) << c.what;
        // The record was written during a walk, so this also shows that a failed read does not
        // leave the character walking.
        EXPECT_FALSE(refused.isMoving()) << c.what;
    }
}

TEST_F(CharacterTest, TheMakerHookGivesTheKindsAndNoneForOthers)
{
    {
        ScopedMaker installed(maker());
        // The installed maker would return a plain slot for any of these numbers, so a null shows
        // that such kinds get no controller even with a hook present, and that nothing is logged
        // about it.
        for (const int32_t kind : {0, 4, -1}) {
            log->clear();
            EXPECT_EQ(createModelController(static_cast<ModelControllerType>(kind), *model), nullptr) << kind;
            EXPECT_EQ(log->recordCount(), 0) << kind;
        }
        ASSERT_TRUE(model->add_control("boat"));
        EXPECT_EQ(dynamic_cast<Character*>(model->controllerSlot()), nullptr);
        ASSERT_TRUE(model->add_control("character"));
        EXPECT_NE(dynamic_cast<Character*>(model->controllerSlot()), nullptr);
        // The name "none" empties the slot and takes away the character added just before.
        ASSERT_TRUE(model->add_control("none"));
        EXPECT_EQ(model->controllerSlot(), nullptr);
    }
    // Without a maker the model keeps the plain, recording controller.
    ASSERT_TRUE(model->add_control("character"));
    // type() gives Character for the plain slot as well, so only the cast tells the two apart.
    EXPECT_EQ(dynamic_cast<Character*>(model->controllerSlot()), nullptr);
    EXPECT_EQ(model->controllerSlot()->type(), ModelControllerType::Character);
}

} // namespace
} // namespace kv::test
