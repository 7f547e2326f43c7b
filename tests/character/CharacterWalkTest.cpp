// The walk states as a model lives them: a short walk skipped in place, a
// walk on the animation's root motion that ends where a body would be
// needed, the same walk with a body, an action at the aim, a walk that
// hands its waypoint to direct control, the events and their arguments,
// and a walk read back from its record.
#include "CharacterFixture.h"

#include "character/ControllerSlot.h"
#include "core/stream/MemoryStream.h"
#include "model/ModelControllerFactory.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv::test {
namespace {

// Runs a character owned by the fixture instead of the model's slot, so a test can look at it
// between frames. attach() makes it, go2waypoint() starts a walk, and runUntil() calls frame()
// until a state is reached or the character has been released. Results are read from the log
// through changes(), from the host's events and from the model's pose. After a release, references
// returned by attach() are dead, so tests ask character() first.
class CharacterWalkTest : public CharacterWorld {
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        // changes() reads the state changes from the log, so this has to be on before a walk
        // starts.
        characterHost->log = true;
    }

    // Every change of walk state the log shows, as "from->to".
    std::vector<std::string> changes()
    {
        std::vector<std::string> out;
        // The prefix includes the first opening bracket. What follows, such as "Disabled)->(Begin
        // walking)", loses its other brackets below and becomes "Disabled->Begin walking".
        const std::string head = "Character [hero] animator :  (";
        for (int32_t i = 0; i < log->recordCount(); ++i) {
            const std::string& text = log->record(i).text;
            // rfind with position 0 can match only at the start, so this skips lines that do not
            // begin with the prefix.
            if (text.rfind(head, 0) != 0)
                continue;
            std::string change = text.substr(head.size());
            change.erase(std::remove(change.begin(), change.end(), '('), change.end());
            change.erase(std::remove(change.begin(), change.end(), ')'), change.end());
            out.push_back(change);
        }
        return out;
    }
    void setHandlers(Character& walker)
    {
        // A failed ASSERT in this helper returns from the helper only; the calling test goes on.
        ASSERT_TRUE(walker.setEvent("onMoveDone", "moved"));
        ASSERT_TRUE(walker.setEvent("onBeforeMoveDone", "arriving"));
        ASSERT_TRUE(walker.setEvent("onActionDone", "acted"));
    }
    // The character, held as the model would hold it.
    Character& attach()
    {
        // A second call replaces the character. The new one is built before the old one is
        // destroyed, and references to the old one end here.
        walker_ = std::make_unique<Character>(*model, &hosts, CurrentTime {});
        return *walker_;
    }
    Character* character() const { return walker_.get(); }
    // One frame as the model runs it: its animation advances and its root
    // motion goes to the pose, or, with a body, to the controller; then the
    // controller's update, after which a release it asked for is done.
    void frame(double dt = 0.04)
    {
        const CurrentTime time = worldStep(dt);
        if (body) {
            model->animation.advance(time, false);
            // With a body the root motion is handed to the controller and the pose is left alone.
            // It is passed on before update(), so that the update of the same frame can use it.
            if (model->animation.rootMotionActive && walker_)
                walker_->applyRootMotion(model->animation.rootMotion.translation,
                    model->animation.rootMotion.rotation);
            // The motion has been handed over, so it is cleared; left in place, it could be
            // counted again in a later frame.
            model->animation.rootMotionActive = false;
            model->animation.rootMotion = BoneTransform {{}, {}, {}};
        } else {
            (void)model->simulate(time, 0);
        }
        if (!walker_)
            return;
        (void)walker_->update(time);
        // The character only asks to be released, since destroying it inside its own update would
        // pull the object from under the running call. stop() comes first because a character
        // destroyed in the middle of a walk logs a complaint.
        if (walker_->releaseRequested()) {
            walker_->stop();
            walker_.reset();
        }
    }
    // Keeps the part of each event before its bracket, for tests that care about the order of
    // events and not their arguments.
    std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        for (const std::string& e : hosts.events)
            out.push_back(e.substr(0, e.find('(')));
        return out;
    }

    // Frames until `done` holds or the controller is gone; false when the
    // limit came first.
    template <typename Done>
    bool runUntil(Done done, int32_t limit = 600)
    {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // character() is checked before done(), because the conditions use a reference that dies
        // with the character. The default limit is 600 frames of 0.04 s, or 24 s of model time.
        for (int32_t i = 0; i < limit && character(); ++i) {
            if (done())
                return true;
            frame();
        }
        // The last frame of the loop may have met the condition, so it is tested once more.
        return character() && done();
    }

    std::unique_ptr<Character> walker_;
};

TEST_F(CharacterWalkTest, AWalkShorterThanTheSkipDistanceTurnsInPlaceAndFinishes)
{
    // Only 0.2 to the side, and with a facing of its own, so that the turn at the end can be told
    // apart from any movement.
    addWaypoint("near", {START_X + 0.2f, 0.0f, START_Z}, {0.0f, 0.0f, 1.0f});
    Character& walker = attach();
    ASSERT_TRUE(walker.go2waypoint("near", false));
    setHandlers(walker);
    bool walked = false;
    ASSERT_TRUE(runUntil([&] {
        // Sampled before every frame and kept once true, so a walk that lasted only a single frame
        // would still be noticed.
        walked = walked || walker.getState("movement") == "walk";
        return walker.animator().state() == WALK_SKIP;
    }));
    ASSERT_EQ(character(), &walker) << "the controller is kept";
    EXPECT_FALSE(walked) << "no walk was asked of the rules";
    // The whole list is compared: the walk goes from its beginning straight to the aim, with no
    // turn toward the waypoint and no far or near stage.
    EXPECT_EQ(changes(), (std::vector<std::string> {"Disabled->Begin walking", "Begin walking->Aim position reached",
                             "Aim position reached->Rotate dest direction",
                             "Rotate dest direction->Execute action", "Execute action->update Orientation",
                             "update Orientation->Wait command", "Wait command->Skip walking"}));
    // The arguments start with the handler name given to setEvent. The finish event adds the
    // event's own name, the model and the waypoint; without an action there is no onActionDone.
    EXPECT_EQ(hosts.events, (std::vector<std::string> {"CharacterAnimator.onBeforeFinish(arriving, hero)",
                                "CharacterAnimator.onFinished(moved, onMoveDone, hero, near)"}));
    EXPECT_NEAR(facing().z, 1.0f, 1e-3f) << "turned to the waypoint's facing";
    // The model ends where it began, 0.2 short of the waypoint.
    EXPECT_NEAR(position().x, START_X, 1e-4f) << "nothing moved it";
    EXPECT_FALSE(logged(" Try to walk model [hero] without physics: Movement encoder failed"));
}

TEST_F(CharacterWalkTest, WithoutABodyTheWalkGoesOnRootMotionUntilItsSteeringNeedsOne)
{
    // Three ahead to the model's left: it turns first.
    addWaypoint("quay_end", {START_X, 0.0f, START_Z - 3.0f});
    Character& walker = attach();
    ASSERT_TRUE(walker.go2waypoint("quay_end", false));
    setHandlers(walker);
    bool turned = false;
    ASSERT_TRUE(runUntil([&] {
        turned = turned || walker.animator().state() == WALK_ROTATE_TO_AIM;
        return walker.animator().state() == WALK_FAR;
    }));
    EXPECT_TRUE(turned);
    const Vector3 from = position();
    // Without a body simulate() puts root motion straight into the pose, so the encoder should
    // never see any.
    bool gotMotion = false;
    // character() is tested before the state, because walker is a dead reference once the frame
    // has released it.
    for (int32_t i = 0; i < 600 && character() && walker.animator().state() == WALK_FAR; ++i) {
        gotMotion = gotMotion || walker.encoder().hasMotion();
        frame();
    }
    EXPECT_EQ(character(), nullptr) << "released in the frame that entered Walk near";
    EXPECT_FALSE(gotMotion) << "root motion moved the pose, not the controller";
    EXPECT_LT(position().z, from.z - 1.0f) << "the walk animation carried the model toward the aim";
    const float left = length(Vector3 {START_X, 0.0f, START_Z - 3.0f} - position());
    // The stage near the aim begins at about 1.2; the extra 0.1 allows for how far one frame may
    // carry the model.
    EXPECT_LE(left, 1.2f + 0.1f);
    // Exactly one line: the failure is reported once, and the release follows it.
    EXPECT_EQ(loggedCount(" Try to walk model [hero] without physics: Movement encoder failed"), 1);
    // The event before the finish has already been sent when the character is let go; the finish
    // event does not follow, since the walk never gets there.
    EXPECT_EQ(labels(), std::vector<std::string> {"CharacterAnimator.onBeforeFinish"});
    const std::vector<std::string> seen = changes();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Walk far->Walk near"), seen.end());
}

TEST_F(CharacterWalkTest, WithABodyAWalkOfOneTurnsThenEntersWalkNearDirectly)
{
    giveBody();
    addWaypoint("door", {START_X, 0.0f, START_Z + 1.0f});
    Character& walker = attach();
    ASSERT_TRUE(walker.go2waypoint("door", false));
    setHandlers(walker);
    // The aim is 1.0 to the side, so the walk far stage is entered after the turn and left again
    // at once.
    ASSERT_TRUE(runUntil([&] { return walker.animator().state() == WALK_NEAR; }));
    ASSERT_EQ(character(), &walker);
    EXPECT_EQ(changes(), (std::vector<std::string> {"Disabled->Begin walking", "Begin walking->Rotate 2 aim",
                             "Rotate 2 aim->Walk far", "Walk far->Walk near"}));
    // onBeforeFinish belongs to entering the near stage, well before the model stands at the aim.
    EXPECT_EQ(labels(), std::vector<std::string> {"CharacterAnimator.onBeforeFinish"});
    // The body takes the steering; the test moves the model as a body
    // would, and the walk ends there.
    ASSERT_TRUE(runUntil([&] {
        // Moves the model only in the two steering stages, by 0.05 along the walk direction before
        // each frame, which is 1.25 units a second at 0.04 s a frame. In other states it stays
        // put, so that the turn and the finish run in place.
        if (walker.animator().state() == WALK_NEAR || walker.animator().state() == WALK_CLOSE) {
            PoseMatrix pose;
            (void)model->getWorldPose(pose);
            pose.origin += walker.animator().walkDirection() * 0.05f;
            (void)model->setPose(pose);
        }
        return walker.animator().state() == WALK_SKIP;
    }));
    EXPECT_EQ(character(), &walker);
    EXPECT_EQ(labels(), (std::vector<std::string> {"CharacterAnimator.onBeforeFinish", "CharacterAnimator.onFinished"}));
    EXPECT_FALSE(logged(" Try to walk model [hero] without physics: Movement encoder failed"));
}

TEST_F(CharacterWalkTest, AGreetingAtTheAimWaitsForTheActionThenReportsIt)
{
    addWaypoint("door", {START_X + 0.1f, 0.0f, START_Z});
    Character& walker = attach();
    // The braces hold a waypoint and an action joined by "==": walk to door, then do greeting
    // there.
    ASSERT_TRUE(walker.go2waypoint("{door==greeting}", false));
    setHandlers(walker);
    ASSERT_TRUE(runUntil([&] { return walker.animator().state() == WALK_EXECUTE_ACTION; }));
    // Several frames without a report must not end the action by themselves; only actionDone()
    // below does.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(walker.animator().state(), WALK_EXECUTE_ACTION) << "waits for the action's end";
    EXPECT_EQ(walker.getState("action"), "greeting");
    // The name is put in lower case before it is looked up, as the log line shows.
    EXPECT_TRUE(walker.actionDone("Dance")) << "an unknown action is logged and still finishes";
    EXPECT_TRUE(logged("Invalid AC_ACTION map name [dance]"));
    // The first report has ended the wait, so a second one, even with the right name, is refused.
    EXPECT_FALSE(walker.actionDone("greeting")) << "once";
    ASSERT_TRUE(runUntil([&] { return walker.animator().state() == WALK_SKIP; }));
    // The action's end is reported under the onBeforeFinish label too, told apart by its handler
    // and arguments. The action named is the waypoint's greeting, not the "Dance" that was
    // reported.
    EXPECT_EQ(hosts.events,
        (std::vector<std::string> {"CharacterAnimator.onBeforeFinish(arriving, hero)",
            "CharacterAnimator.onBeforeFinish(acted, onActionDone, hero, {door==greeting}, greeting)",
            "CharacterAnimator.onFinished(moved, onMoveDone, hero, {door==greeting})"}));
}

TEST_F(CharacterWalkTest, ADirectWaypointWalkEndsInTheModelsDirectControlTarget)
{
    addWaypoint("gate", {START_X + 0.1f, 0.0f, START_Z});
    Character& walker = attach();
    ASSERT_TRUE(walker.go2waypoint("gate", true));
    ASSERT_TRUE(runUntil([&] { return walker.animator().state() == WALK_WAIT_COMMAND; }));
    // The walk stops at the aim instead of acting there: no action, no
    // finish event, no path object left.
    EXPECT_EQ(character(), &walker);
    EXPECT_EQ(walker.getState("action"), "none");
    EXPECT_EQ(walker.animator().pathObject(), nullptr);
    EXPECT_TRUE(hosts.events.empty());
    const std::vector<std::string> seen = changes();
    // The orientation step that follows the action in an ordinary walk is left out here.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Execute action->Wait command"), seen.end());
}

TEST_F(CharacterWalkTest, WorldAndLocalTargetsCannotBeWalkedTo)
{
    Character& walker = attach();
    addWaypoint("gate", {START_X + 3.0f, 0.0f, START_Z});
    // A valid walk is started first, to show that the refused call below does not leave it
    // running.
    ASSERT_TRUE(walker.go2waypoint("gate", false));
    EXPECT_TRUE(walker.isMoving());
    EXPECT_FALSE(walker.animator().walkTo("", ControllerTargetType::World, 0.0f, 0.0f, false));
    EXPECT_TRUE(logged("Invalid character animation go() function call."));
    // The refusal also drops the earlier target, so the character stands still afterwards.
    EXPECT_EQ(walker.animator().target(), nullptr);
    EXPECT_FALSE(walker.isMoving());
}

TEST_F(CharacterWalkTest, AWalkReadBackInWalkFarGoesOnWithoutEvents)
{
    giveBody();
    addWaypoint("quay_end", {START_X + 4.0f, 0.0f, START_Z});
    Character& walker = attach();
    ASSERT_TRUE(walker.go2waypoint("quay_end", false));
    setHandlers(walker);
    ASSERT_TRUE(runUntil([&] { return walker.animator().state() == WALK_FAR; }));
    MemoryStream out;
    const int32_t written = walker.write(out);
    ASSERT_GT(written, 0);
    const std::string bytes = contentsOf(out);

    // The path object comes back with the scene's objects, at its link.
    const GameObjectLink link = walker.animator().pathObjectLink();
    // The path object has its own record; the character is read back first and finds the object
    // again through the link saved above.
    MemoryStream pathOut;
    ASSERT_GT(walker.animator().pathObject()->write(pathOut), 0);
    const std::string pathBytes = contentsOf(pathOut);

    hosts.events.clear();
    MemoryStream in = memoryStreamOf(bytes);
    ASSERT_EQ(walker.read(in), written);
    // Cleared after the read, so that changes() below covers only the frames that follow it.
    log->clear();
    auto restored = std::make_unique<PathObject>(floor.entry("floor"), 1, "");
    MemoryStream pathIn = memoryStreamOf(pathBytes);
    ASSERT_GT(restored->read(pathIn), 0);
    // Stored under the link's number, where the character looks it up. This has to be done before
    // the next frame, which needs the path to go on.
    characterHost->objects[static_cast<int32_t>(link.word())] = std::move(restored);
    EXPECT_EQ(walker.animator().state(), WALK_FAR);
    // The flag marks a walk that was read but not yet resumed; the frames below clear it.
    EXPECT_NE(walker.animator().flags() & CharacterAnimator::FLAG_READ, 0u);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(walker.animator().state(), WALK_FAR) << "resumed where it was";
    EXPECT_EQ(walker.animator().flags() & CharacterAnimator::FLAG_READ, 0u);
    EXPECT_TRUE(hosts.events.empty());
    // The walk goes on inside its state without entering it again, which would have logged a
    // change and could have sent events a second time.
    EXPECT_TRUE(changes().empty());
    EXPECT_EQ(walker.handler(Character::HANDLER_MOVE_DONE), "moved");

    // A record whose walk state is none of the states is refused.
    std::string bad = bytes;
    // The offset of the animator's part in the character's record: 28 bytes of earlier fields (4 +
    // 4 + 16 + 4) and then the encoder's record. The walk state is its first field. A change to
    // the layout before it has to be followed here.
    const size_t animatorAt = 4 + 4 + 16 + 4 + MovementEncoder::RECORD_BYTES;
    const int32_t state = 99;
    std::memcpy(bad.data() + animatorAt, &state, 4);
    MemoryStream badStream = memoryStreamOf(bad);
    EXPECT_EQ(walker.read(badStream), -1);
    EXPECT_TRUE(logged("Character animator record: invalid walk state 99"));
}


TEST_F(CharacterWalkTest, AnAimBehindTurnsInPlaceAtTheTurnSpeedOfItsPace)
{
    // The blend of the idle rule is 0, so each frame's turn is applied.
    const struct {
        // The speeds are the default turn rates for standing at a walk and at a run. One frame of
        // 0.04 s may turn the model by at most 3 × 0.04 = 0.12 or 5 × 0.04 = 0.2 radians.
        bool run;
        float speed;
    } cases[] = {{false, 3.0f}, {true, 5.0f}};
    for (const auto& c : cases) {
        // Puts the model back to the same place and facing, as the case before has turned it.
        place({START_X, 0.0f, START_Z}, {1.0f, 0.0f, 0.0f});
        // Almost exactly behind; the 0.01 in z keeps the choice of side from resting on rounding.
        addWaypoint("behind", {START_X - 3.0f, 0.0f, START_Z + 0.01f});
        Character& walker = attach();
        if (c.run)
            walker.setRun(true);
        ASSERT_TRUE(walker.go2waypoint("behind", false));
        ASSERT_TRUE(runUntil([&] { return walker.animator().state() == WALK_ROTATE_TO_AIM; }));
        const float dt = 0.04f;
        // The heading starts near 0 and four frames add at most 0.8, so the jump of atan2 at pi is
        // not reached and plain differences are enough.
        float previous = std::atan2(facing().z, facing().x);
        for (int i = 0; i < 4; ++i) {
            frame(dt);
            const float now = std::atan2(facing().z, facing().x);
            const float step = std::fabs(now - previous);
            EXPECT_LE(step, c.speed * dt + 1e-4f) << c.run;
            previous = now;
        }
        EXPECT_EQ(walker.getState("movement"), "rotate");
        // Straight behind along the path, the wrapped angle is just above
        // -pi: a turn to the right.
        EXPECT_EQ(walker.getState("direction"), "right");
        // The bound in the loop would also hold for a model that never turned, so the total turn
        // is checked as well.
        EXPECT_GT(std::fabs(previous), 0.1f) << "it turned";
    }
}

TEST_F(CharacterWalkTest, StayEndsAWalkAndADestroyedWalkerSaysItWasStillWalking)
{
    addWaypoint("quay_end", {START_X + 4.0f, 0.0f, START_Z});
    Character& walker = attach();
    ASSERT_TRUE(walker.go2waypoint("quay_end", false));
    ASSERT_TRUE(runUntil([&] { return walker.animator().state() == WALK_FAR; }));
    EXPECT_TRUE(walker.isMoving());
    PoseMatrix eye;
    EXPECT_TRUE(walker.eyeGet(eye)) << "a walker looks ahead";
    // The eye point lies one unit from the model's position. Once the walk has ended, eyeGet()
    // returns false.
    EXPECT_NEAR(length(eye.origin - position()), 1.0f, 1e-4f);
    ASSERT_TRUE(walker.stay());
    EXPECT_FALSE(walker.isMoving());
    EXPECT_EQ(walker.animator().state(), WALK_WAIT_COMMAND);
    EXPECT_EQ(walker.getState("movement"), "idle");
    EXPECT_EQ(characterHost->objects.size(), 0u) << "the path object went with the walk";
    EXPECT_FALSE(walker.eyeGet(eye));

    ASSERT_TRUE(walker.go2waypoint("quay_end", false));
    ASSERT_TRUE(runUntil([&] { return walker.animator().state() == WALK_FAR; }));
    // Destroyed directly, without stop(), to reach the destructor while a target is still set. It
    // logs the line and also removes the path object.
    walker_.reset();
    EXPECT_TRUE(logged("Stop character [hero] target before destructor call"));
    EXPECT_EQ(characterHost->objects.size(), 0u);
}

TEST_F(CharacterWalkTest, AModelLinkedToAControlledOneCopiesItsAnimationInsteadOfWalking)
{
    Model parent("rider", PoseMatrix::identity());
    Character leader(parent, &hosts, CurrentTime {});
    // Only the leader is told to move. The walker gets no order, so the "walk" and "fw" it shows
    // below must come from the leader.
    leader.setMoveForward(true);
    parent.controller = &leader;
    // The link as the object table resolves it.
    ObjectPairTable table {*model, parent};
    model->parentLink.parent = GameObjectLink::fromObject(&parent);
    Character& walker = attach();
    frame();
    EXPECT_EQ(walker.getState("movement"), "walk");
    EXPECT_EQ(walker.getState("direction"), "fw");
    EXPECT_TRUE(walker.animator().control().enabled());
    // The fixture's model outlives the local parent, so the link is cut before the parent goes.
    // The parent's controller pointer is cleared too, because the leader is destroyed before the
    // parent.
    model->parentLink.parent = 0;
    parent.controller = nullptr;
}

TEST_F(CharacterWalkTest, AFollowerFarBehindRunsAndOffersItsGoalToTheTeleportPoints)
{
    // The leader stands 9 away, beyond the running limit of 1.5 × 5 = 7.5.
    hosts.models[7] = {"leader", PoseMatrix::translation({START_X + 9.0f, 0.0f, START_Z})};
    // Accepts every point as it is, so the goal is not shifted by the grid.
    hosts.onGrid = [](Vector3&) { return true; };
    Character& walker = attach();
    // Always-run together with the held switch gives a walk, so the run seen later can only come
    // from the follow target.
    walker.flipRun();
    walker.setRun(true);
    ASSERT_FALSE(walker.isRun()) << "always run with switchmove held walks";
    ASSERT_TRUE(walker.follow2model("leader", 1.0f, 5.0f));
    // The first plan comes after the follow period (2 s).
    ASSERT_TRUE(runUntil([&] { return walker.animator().state() == WALK_FAR; }, 200));
    EXPECT_TRUE(walker.isRun()) << "farther than 1.5 x 5 from the leader";
    EXPECT_EQ(walker.moveBits() & Character::MOVE_ALWAYS_RUN, 0u) << "the target took the pace over";
    EXPECT_EQ(walker.getState("movement"), "run");
    // One offer in total, although many frames have passed by now.
    ASSERT_EQ(characterHost->offered.size(), 1u);
    EXPECT_LT(length(characterHost->offered[0] - Vector3 {START_X + 9.0f, 0.0f, START_Z}), 1.5f)
        << "the goal's cell, beside the leader";
}

// Through the model itself: it holds the character in its slot, hands it
// the frame, and deletes it once the update that asked for it has returned.
class CharacterOnModelTest : public CharacterWalkTest {
protected:
    void SetUp() override
    {
        CharacterWalkTest::SetUp();
        // The hook holds the fixture, so TearDown puts the previous one back before the fixture
        // goes.
        previous_ = setModelControllerMaker(
            [this](ModelControllerType type, Model& owner) -> std::unique_ptr<ModelControllerSlot> {
                // Other kinds get no slot from this maker; the tests here add only the character.
                if (type != ModelControllerType::Character)
                    return nullptr;
                return std::make_unique<ControllerSlot>(
                    std::make_unique<Character>(owner, &hosts, CurrentTime {}), CurrentTime {});
            });
    }
    void TearDown() override
    {
        (void)setModelControllerMaker(std::move(previous_));
        CharacterWalkTest::TearDown();
    }
    // Null once the model has let go. Call it anew each frame instead of keeping the pointer, as
    // the model may delete the character at the end of an update.
    Character* held() const { return dynamic_cast<Character*>(model->controller); }
    // Unlike frame(), this leaves the release to the model, which is what these tests are about.
    void modelFrame()
    {
        const CurrentTime time = worldStep(0.04);
        (void)model->simulate(time, 0);
        (void)model->update(time, 0);
    }

    ModelControllerMaker previous_;
};

TEST_F(CharacterOnModelTest, TheModelLetsGoOfABodilessWalkerWhereItsSteeringBegins)
{
    addWaypoint("quay_end", {START_X + 3.0f, 0.0f, START_Z});
    ASSERT_TRUE(model->add_control("character"));
    ASSERT_NE(held(), nullptr);
    ASSERT_TRUE(held()->go2waypoint("quay_end", false));
    int32_t frames = 0;
    // The loop ends with the release itself, with no look at the walk state, which is gone
    // together with the character.
    for (; held() && frames < 600; ++frames)
        modelFrame();
    ASSERT_LT(frames, 600) << "released";
    EXPECT_EQ(model->controllerSlot(), nullptr);
    // The slot and the plain pointer must both be empty, or the model would go on using a deleted
    // controller.
    EXPECT_EQ(model->controller, nullptr);
    EXPECT_LE(length(Vector3 {START_X + 3.0f, 0.0f, START_Z} - position()), 1.2f + 0.1f);
    EXPECT_EQ(loggedCount(" Try to walk model [hero] without physics: Movement encoder failed"), 1);
    // The model goes on without one.
    modelFrame();
}

TEST_F(CharacterOnModelTest, ABodilessMainCharacterUnderTheFirstRigLosesItsControllerOnItsFirstUpdate)
{
    scene.main = model.get();
    characterHost->cameraKind = 4;
    characterHost->cameraMode = 1;
    ASSERT_TRUE(model->add_control("character"));
    ASSERT_NE(held(), nullptr);
    // No walk has been ordered; for the main character with these camera values a single update is
    // enough to need a body and lose the controller.
    modelFrame();
    EXPECT_EQ(model->controllerSlot(), nullptr);
    EXPECT_TRUE(logged(" Try to walk model [hero] without physics: Movement encoder failed"));
    // The scene keeps a plain pointer to the model, so it is cleared before the test ends.
    scene.main = nullptr;
}

} // namespace
} // namespace kv::test
