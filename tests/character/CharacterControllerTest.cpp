// The character controller as scripts and the walking buttons see it: its
// event handlers, pace and stance inputs, the held direction with its
// speed, the state it reports, its eye height, direct control of the main
// character with and without a body, footsteps, and its saved record.
#include "CharacterFixture.h"

#include "core/stream/MemoryStream.h"
#include "model/ModelFlags.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace kv::test {
namespace {

// Drives a Character through its script calls and button setters and checks its answers, the log,
// the sounds played or the bytes written. Each make gives a new character without held buttons or
// stances, but all of them in a test stand on the same model and hosts. Pose, bounds, body and
// camera settings therefore carry over from one case to the next unless the test sets them again.
class CharacterControllerTest : public CharacterWorld {
protected:
    std::unique_ptr<Character> make() { return std::make_unique<Character>(*model, &hosts, CurrentTime {}); }
    // Returns the whole log in order, so a comparison also fails on an extra or misplaced message.
    // Tests with several cases clear the log before each one.
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            out.push_back(log->record(i).text);
        return out;
    }
};

TEST_F(CharacterControllerTest, EventNamesMatchTheTableInAnyCaseAndAWalkCommandClearsTheHandlers)
{
    auto walker = make();
    // "onMove" is only the beginning of a known name and must not match. The slot of a refused
    // case is not looked up, so -1 is never used as an index.
    const struct {
        const char* event;
        bool taken;
        int32_t slot;
    } cases[] = {
        {"OnMoveDone", true, Character::HANDLER_MOVE_DONE},
        {"onbeforemovedone", true, Character::HANDLER_BEFORE_MOVE_DONE},
        {"ONACTIONDONE", true, Character::HANDLER_ACTION_DONE},
        {"onMove", false, -1},
        {"", false, -1},
    };
    for (const auto& c : cases) {
        log->clear();
        EXPECT_EQ(walker->setEvent(c.event, "handler_of_" + std::string(c.event)), c.taken) << c.event;
        if (c.taken) {
            EXPECT_EQ(walker->handler(c.slot), "handler_of_" + std::string(c.event));
            EXPECT_EQ(log->recordCount(), 0) << c.event;
        } else {
            EXPECT_EQ(messages(), std::vector<std::string> {"Controller not support event with name [" +
                                      std::string(c.event) + "]"});
        }
    }
    // A handler name is kept to 127 characters.
    ASSERT_TRUE(walker->setEvent("onmovedone", std::string(300, 'h')));
    // The name is cut, not refused: 300 characters go in, the call returns true and 127 stay. The
    // cut matters for saving, as a record with a 200-character name is refused when read.
    EXPECT_EQ(walker->handler(Character::HANDLER_MOVE_DONE).size(), 127u);

    addWaypoint("lamp", {START_X + 3.0f, 0.0f, START_Z});
    // Each lambda has a type of its own; the unary plus turns them into plain function pointers of
    // one type, without which the braced list could not be deduced.
    for (const auto& command : {+[](Character& c) { return c.go2waypoint("lamp", false); },
             +[](Character& c) { return c.stay(); }, +[](Character& c) { return c.go2trajectory("lamp", false); },
             +[](Character& c) { return c.follow2model("nobody", 1.0f, 5.0f); }}) {
        // All three slots are filled again for each command, since the one before emptied them.
        // The command's own result is ignored: "nobody" is a model this test never adds, and the
        // handlers must go all the same.
        for (const char* event : {"onmovedone", "onbeforemovedone", "onactiondone"})
            ASSERT_TRUE(walker->setEvent(event, "h"));
        (void)command(*walker);
        for (int32_t slot = 0; slot < Character::HANDLER_COUNT; ++slot)
            EXPECT_EQ(walker->handler(slot), "") << slot;
    }
}

// The two inputs work as an exclusive or: neither walks, either one alone runs, and both together
// walk.
TEST_F(CharacterControllerTest, RunIsTheRunInputAgainstAlwaysRun)
{
    auto walker = make();
    EXPECT_FALSE(walker->isRun());
    walker->setRun(true);
    EXPECT_TRUE(walker->isRun()) << "switchmove held runs";
    walker->setRun(false);
    walker->flipRun();
    EXPECT_TRUE(walker->isRun()) << "always run";
    walker->setRun(true);
    EXPECT_FALSE(walker->isRun()) << "with always run, holding switchmove walks";
    walker->setRun(false);
    EXPECT_TRUE(walker->isRun()) << "releasing it runs again";
    // The movement state needs a direction as well: with no button held it would be "idle",
    // whatever isRun says.
    walker->setMoveForward(true);
    EXPECT_EQ(walker->getState("movement"), "run");
    walker->setRun(true);
    EXPECT_EQ(walker->getState("movement"), "walk");
}

TEST_F(CharacterControllerTest, HeldButtonsGiveTheDirectionAndItsSpeed)
{
    using Press = void (*)(Character&);
    // These lambdas capture nothing, so each converts to the function pointer type Press and a
    // case can list them in a vector.
    const Press forward = [](Character& c) { c.setMoveForward(true); };
    const Press back = [](Character& c) { c.setMoveBack(true); };
    const Press left = [](Character& c) { c.setMoveLeft(true); };
    const Press right = [](Character& c) { c.setMoveRight(true); };
    const Press crouch = [](Character& c) { c.setCrouch(true); };
    const Press run = [](Character& c) { c.setRun(true); };
    // A diagonal takes 0.4 of the straight speed and 0.6 of the sideways one. Walking gives 1.0 +
    // 0.24 = 1.24 and running 2.0 + 0.48 = 2.48, both slower than going straight.
    const struct {
        std::vector<Press> presses;
        const char* direction;
        float speed;
        const char* what;
    } cases[] = {
        {{}, "none", 0.0f, "nothing held"},
        {{forward}, "fw", 2.5f, "walking straight"},
        {{back}, "bk", 2.5f, "walking back"},
        {{left}, "left", 0.4f, "sideways"},
        {{forward, left}, "fw+left", 0.4f * 2.5f + 0.6f * 0.4f, "a diagonal mixes the two speeds"},
        {{back, right}, "bk+right", 1.24f, "the back diagonal too"},
        {{forward, back}, "none", 0.0f, "forward and back cancel"},
        {{left, right}, "none", 0.0f, "left and right cancel"},
        {{run, forward}, "fw", 5.0f, "running"},
        {{run, forward, right}, "fw+right", 0.4f * 5.0f + 0.6f * 0.8f, "running diagonally"},
        {{crouch, forward}, "fw", 2.5f, "crouching"},
    };
    for (const auto& c : cases) {
        // The presses are never released, so each case needs a new character.
        auto walker = make();
        for (const Press press : c.presses)
            press(*walker);
        EXPECT_EQ(walker->getState("Direction"), c.direction) << c.what;
        EXPECT_NEAR(walker->directSpeed(), c.speed, 1e-5f) << c.what;
        // Opposite buttons cancel to "none" and count as idle although two are held, so the
        // expected movement follows the direction, not the buttons.
        EXPECT_EQ(walker->getState("movement"), std::string(c.direction) == "none" ? "idle"
                : walker->isRun()                                                  ? "run"
                                                                                   : "walk")
            << c.what;
    }
    // The held direction turns with the character: forward is its facing.
    auto walker = make();
    walker->setMoveForward(true);
    const Vector3 way = walker->directDirection();
    EXPECT_NEAR(way.x, 1.0f, 1e-5f);
    EXPECT_NEAR(way.z, 0.0f, 1e-5f);
    // Forward has to be released first: with both held the direction would be a diagonal, not at
    // right angles to the first.
    walker->setMoveForward(false);
    walker->setMoveRight(true);
    EXPECT_NEAR(length(walker->directDirection()), 1.0f, 1e-5f);
    // A dot product of zero puts the way at right angles to forward but does not tell which side
    // it lies on.
    EXPECT_NEAR(dot(walker->directDirection(), way), 0.0f, 1e-5f);
}

TEST_F(CharacterControllerTest, AutomoveWalksOnUntilBackIsPressedAndBackStopsWhenReleased)
{
    auto walker = make();
    // The argument is not the new state: false sets the character walking here, and true below
    // cancels it.
    walker->toggleAutoMove(false);
    EXPECT_EQ(walker->getState("direction"), "fw");
    EXPECT_NE(walker->moveBits() & Character::MOVE_AUTO, 0u);
    walker->setMoveBack(true);
    EXPECT_EQ(walker->getState("direction"), "bk");
    // Pressing back clears the automove bit instead of overriding it for a while, which is why
    // releasing back gives "none" and not "fw" again.
    EXPECT_EQ(walker->moveBits() & Character::MOVE_AUTO, 0u);
    walker->setMoveBack(false);
    EXPECT_EQ(walker->getState("direction"), "none");
    EXPECT_EQ(walker->getState("movement"), "idle");
    // Cancelled, it stops at once.
    walker->toggleAutoMove(false);
    walker->toggleAutoMove(true);
    EXPECT_EQ(walker->getState("direction"), "none");
}

TEST_F(CharacterControllerTest, StateNamesAnswerByAttributeAndUnknownOnesAreLogged)
{
    auto walker = make();
    // With forward held, direction and movement have answers that differ from those of a character
    // at rest.
    walker->setMoveForward(true);
    const std::string unsupported =
        "Unsupported character controller state value. Possible values is: [action, stance, movement, direction "
        "and look]";
    // An unknown name logs two messages, first the failed lookup and then the list of possible
    // values; an empty name logs only the second.
    const struct {
        const char* attribute;
        const char* answer;
        std::vector<std::string> messages;
    } cases[] = {
        {"Direction", "fw", {}},
        {"stance", "stand", {}},
        {"LOOK", "middle", {}},
        {"action", "none", {}},
        {"movement", "walk", {}},
        {"speed", "", {"Invalid CONTROLLER_ATTRIBUTES map name [speed]", unsupported}},
        {"", "", {unsupported}},
    };
    for (const auto& c : cases) {
        log->clear();
        EXPECT_EQ(walker->getState(c.attribute), c.answer) << c.attribute;
        EXPECT_EQ(messages(), c.messages) << c.attribute;
    }
}

TEST_F(CharacterControllerTest, TheEyesStandAShareOfTheModelsEyeHeight)
{
    model->setBounds({0.0f, 0.0f, 0.0f}, {0.5f, 2.0f, 0.5f});
    auto walker = make();
    EXPECT_NEAR(walker->eyeHeight(false), 2.0f * 0.93f, 1e-5f);
    walker->setCrouch(true);
    EXPECT_EQ(walker->getState("stance"), "crouch");
    // What is kept is the model's height, not the finished product: crouching changes the share
    // from 0.93 to 0.55 at once, so 1.86 becomes 1.1 without a refresh.
    EXPECT_NEAR(walker->eyeHeight(false), 2.0f * 0.55f, 1e-5f);
    // The height is kept until asked to refresh.
    model->setBounds({0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 0.5f});
    EXPECT_NEAR(walker->eyeHeight(false), 2.0f * 0.55f, 1e-5f);
    EXPECT_NEAR(walker->eyeHeight(true), 1.0f * 0.55f, 1e-5f);
}

TEST_F(CharacterControllerTest, TheMainCharacterUnderACharacterRigNeedsABodyForDirectControl)
{
    const std::string failed = " Try to walk model [hero] without physics: Movement encoder failed";
    // Release takes all conditions together: the main character, a fitting camera, a walking mode
    // and no body. Each of the last four rows changes just one value of the first row, so each
    // shows that this condition counts.
    const struct {
        int32_t cameraKind;
        int32_t cameraMode;
        bool main;
        bool withBody;
        bool released;
        const char* what;
    } cases[] = {
        {4, 1, true, false, true, "the first rig in Game mode"},
        {9, 11, true, false, true, "the second rig in GTA mode"},
        {11, 1, true, false, true, "a camera that routes by the mode"},
        {4, 1, true, true, false, "a body takes the move"},
        {4, 1, false, false, false, "not the main character"},
        {4, 2, true, false, false, "a mode whose input class is not the walking one"},
        {2, 1, true, false, false, "another camera"},
    };
    for (const auto& c : cases) {
        log->clear();
        characterHost->cameraKind = c.cameraKind;
        characterHost->cameraMode = c.cameraMode;
        scene.main = c.main ? model.get() : nullptr;
        // The model is shared by the cases, so a body bound by an earlier one has to be taken off
        // again.
        if (c.withBody)
            giveBody();
        else
            model->physicsModel = nullptr;
        auto walker = make();
        // The update returns true even when the move fails; the failure shows only in the release
        // request and the log.
        EXPECT_TRUE(walker->update(worldStep(0.04)));
        EXPECT_EQ(walker->releaseRequested(), c.released) << c.what;
        EXPECT_EQ(loggedCount(failed), c.released ? 1 : 0) << c.what;
    }
    model->physicsModel = nullptr;
    // While a load runs the motion waits.
    characterHost->cameraKind = 4;
    characterHost->cameraMode = 1;
    scene.main = model.get();
    // The rest of the setup equals the first row above, which does ask for release, so the load
    // flag alone makes the difference.
    characterHost->load = true;
    auto waiting = make();
    (void)waiting->update(worldStep(0.04));
    EXPECT_FALSE(waiting->releaseRequested());
}

TEST_F(CharacterControllerTest, DirectControlMovesTheBodyAlongTheHeldDirectionWithFootstepsInTurn)
{
    characterHost->cameraKind = 4;
    characterHost->cameraMode = 1;
    // The first rig looks along -z: the character faces it.
    characterHost->firstPersonRig = PoseMatrix::identity();
    scene.main = model.get();
    model->flags |= ModelFlag::MAIN_CHARACTER;
    giveBody();
    auto walker = make();
    walker->setMoveForward(true);
    int32_t steps = 0;
    for (int frame = 0; frame < 50; ++frame) {
        ASSERT_TRUE(walker->update(worldStep(0.04)));
        EXPECT_FALSE(walker->releaseRequested());
    }
    // The model starts out facing +x, so a z of -1 can only come from turning to the rig.
    EXPECT_NEAR(facing().z, -1.0f, 1e-4f) << "faces the rig's view";
    EXPECT_FALSE(walker->encoder().hasMotion()) << "the body took each frame's move";
    // 2 s at 2.5: 5 units, a step a unit.
    for (const std::string& sound : scene.soundsPlayed)
        steps += sound.find("fs_") == 0 ? 1 : 0;
    // Fifty moves of 2.5 * 0.04 = 0.1 add up to about 5 units, so the fifth step falls right at
    // the end of the walk and may or may not be counted.
    EXPECT_GE(steps, 4);
    EXPECT_LE(steps, 5);
    // ASSERT, not EXPECT, because the next line indexes the first two sounds.
    ASSERT_GE(scene.soundsPlayed.size(), 2u);
    EXPECT_NE(scene.soundsPlayed[0], scene.soundsPlayed[1]) << "the feet take turns";
}

TEST_F(CharacterControllerTest, TheEncoderRecordIsFiftyBytesAndRefusesMotionThatIsNoNumber)
{
    MovementEncoder encoder;
    encoder.addMotion({1.0f, 2.0f, 3.0f}, Quaternion {0.0f, 0.1f, 0.0f, 1.0f});
    MemoryStream out;
    ASSERT_EQ(encoder.write(out), MovementEncoder::RECORD_BYTES);
    const std::string bytes = contentsOf(out);
    ASSERT_EQ(bytes.size(), 50u);
    MovementEncoder read;
    MemoryStream in = memoryStreamOf(bytes);
    ASSERT_EQ(read.read(in), 50);
    EXPECT_TRUE(read.hasMotion());
    EXPECT_EQ(read.translation().y, 2.0f);
    EXPECT_EQ(read.turn().y, 0.1f);

    std::string bad = bytes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The float begins one byte into the record and is therefore copied with memcpy. The length
    // stays 50, so the refusal comes from the value and not from a short read.
    std::memcpy(bad.data() + 1, &nan, sizeof(nan));
    MemoryStream nanStream = memoryStreamOf(bad);
    EXPECT_EQ(read.read(nanStream), -1);
    // One byte short of 50 is the smallest possible cut.
    MemoryStream cut = memoryStreamOf(bytes.substr(0, 49));
    EXPECT_LT(read.read(cut), 0);
}

TEST_F(CharacterControllerTest, AReadCharacterKeepsItsStancesAndSpeedsButNoHeldDirection)
{
    auto walker = make();
    walker->setCrouch(true);
    walker->setItem(true);
    walker->flipRun();
    walker->setMoveForward(true);
    walker->setMoveLeft(true);
    // A new character walks at 2.5, so 3 is a speed that has to come from the record.
    ASSERT_TRUE(walker->setCharacterSpeed(FPS_WALK, 3.0f));
    // Refused: the record written below must stay readable.
    EXPECT_FALSE(walker->setCharacterSpeed(FPS_WALK, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(walker->setCharacterSpeed(FPS_RUN, std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(walker->setEvent("onactiondone", "acted"));
    MemoryStream out;
    const int32_t written = walker->write(out);
    ASSERT_GT(written, 0);
    const std::string bytes = contentsOf(out);

    auto read = make();
    MemoryStream in = memoryStreamOf(bytes);
    ASSERT_EQ(read->read(in), written);
    EXPECT_TRUE(read->isCrouch());
    EXPECT_TRUE(read->isItem());
    EXPECT_TRUE(read->isRun()) << "always run is kept";
    EXPECT_EQ(read->directionBits(), 0u);
    EXPECT_EQ(read->moveBits() & (Character::MOVE_FORWARD_HELD | Character::MOVE_LEFT_HELD), 0u);
    EXPECT_EQ(read->getState("direction"), "none");
    // The value also shows that the refused infinity, aimed at this same cell, left the earlier 3
    // in place.
    EXPECT_EQ(read->speed(FPS_WALK), 3.0f);
    EXPECT_EQ(read->handler(Character::HANDLER_ACTION_DONE), "acted");

    // Every cut of the record is refused, never read past its end.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        // Lengths 0, 7, 14 and so on are tried, each on a new character, so nothing a refused read
        // may have set reaches the next one.
        auto refused = make();
        MemoryStream stream = memoryStreamOf(bytes.substr(0, cut));
        EXPECT_LT(refused->read(stream), 0) << cut;
    }
}

TEST_F(CharacterControllerTest, AHandlerNameLongerThanItsFieldRefusesTheRecord)
{
    auto walker = make();
    MemoryStream out;
    ASSERT_GT(walker->write(out), 0);
    std::string bytes = contentsOf(out);
    // The three handlers are the record's last six bytes, empty: the last
    // becomes 200 characters long.
    ASSERT_GE(bytes.size(), 6u);
    // No handler was set, so each name is just a two-byte length of zero. Dropping the last two
    // bytes removes the third name's length to make room for the new one.
    bytes.resize(bytes.size() - 2);
    const uint16_t length = 200;
    bytes.append(reinterpret_cast<const char*>(&length), 2);
    bytes.append(200, 'x');
    MemoryStream in = memoryStreamOf(bytes);
    auto read = make();
    // All 200 characters follow their length, so the record is not cut short; the length itself is
    // what gets it refused.
    EXPECT_EQ(read->read(in), -1);
}

} // namespace
} // namespace kv::test
