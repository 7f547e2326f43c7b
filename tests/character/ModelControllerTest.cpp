// What every controller shares: the factory by kind, the direct-control speed
// table, the script events the animators post.
#include "character/ControllerFactory.h"
#include "character/FakeControllerHost.h"
#include "character/PositionController.h"
#include "character/RecordingController.h"
#include "core/log/Logger.h"
#include "core/script/ScriptEvent.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace kv {
namespace {

// Checks the parts of a controller that do not depend on how it moves a model. Test makers are
// installed in the factory, whose table is shared by the whole program, and controllers are then
// asked for by kind number. The speed table, the argument lists of script events and the
// smoother's start are tested on recording controllers built directly; the last constructor
// argument picks whether one acts as a character (1) or a boat (2). A fake host counts call site
// requests, and a scoped logger catches the messages.
std::unique_ptr<ModelController> makeRecordingCharacter(Model& model, ControllerHost* host, const CurrentTime& now)
{
    return std::make_unique<RecordingController>(model, host, now, 1);
}

std::unique_ptr<ModelController> makeTestPosition(Model& model, ControllerHost* host, const CurrentTime& now)
{
    return std::make_unique<PositionController>(model, host, now);
}

class ModelControllerTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the logger is still in place while the model and the
    // host go away.
    ScopedLogger log;
    test::FakeControllerHost host;
    Model model {"keeper", PoseMatrix::translation({1.0f, 2.0f, 3.0f})};
    CurrentTime now;
};

TEST_F(ModelControllerTest, TheFactoryMakesTheInstalledKindsAndNothingElseSilently)
{
    // The setter hands back the maker it replaces. All three are kept and put back at the end,
    // because the makers would otherwise stay installed for the tests that follow.
    const ControllerKindMaker previousCharacter =
        setControllerKindMaker(ModelControllerType::Character, makeRecordingCharacter);
    const ControllerKindMaker previousPosition =
        setControllerKindMaker(ModelControllerType::Position, makeTestPosition);
    const ControllerKindMaker previousBoat = setControllerKindMaker(ModelControllerType::Boat, nullptr);
    // Only 1 and 3 have a maker. Kind 2 is the boat, whose maker was set to null, and 0, 4, 9 and
    // -1 are cast to the enum although they name no kind that can be made.
    const struct {
        int32_t kind;
        int32_t made; // 0: none
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 3}, {4, 0}, {9, 0}, {-1, 0}};
    for (const auto& c : cases) {
        const auto controller = createController(static_cast<ModelControllerType>(c.kind), model, &host, now);
        EXPECT_EQ(controller ? controller->getType() : 0, c.made) << c.kind;
        if (controller) {
            EXPECT_EQ(&controller->model(), &model);
            EXPECT_EQ(controller->host(), &host);
            controller->stop();
        }
    }
    // A kind that cannot be made leaves no message; the null result is the only sign the caller
    // gets.
    EXPECT_EQ(log->recordCount(), 0);
    EXPECT_EQ(setControllerKindMaker(static_cast<ModelControllerType>(4), makeTestPosition), nullptr)
        << "kind 4 takes no maker";
    (void)setControllerKindMaker(ModelControllerType::Character, previousCharacter);
    (void)setControllerKindMaker(ModelControllerType::Position, previousPosition);
    (void)setControllerKindMaker(ModelControllerType::Boat, previousBoat);
}

TEST_F(ModelControllerTest, TheSpeedTableTakesNineCellsOfCharactersAndBoatsAndOnlyFiniteSpeeds)
{
    // Both drive the same model, so the messages share the name [keeper] and differ only in the
    // word for the kind.
    RecordingController character(model, &host, now, 1);
    RecordingController boat(model, &host, now, 2);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The order of the rows counts. The first three store 2.5 in the very cells that the last
    // three try to overwrite, so a refusal is seen to keep 2.5 and not merely an untouched start
    // value.
    const struct {
        ModelController* controller;
        int32_t index;
        float value;
        bool stored;
        const char* logged;
    } cases[] = {
        {&character, 0, 2.5f, true, "Set character [keeper] speed [0] to [2.500000]"},
        {&character, 8, 2.5f, true, "Set character [keeper] speed [8] to [2.500000]"},
        {&boat, 4, 2.5f, true, "Set boat [keeper] speed [4] to [2.500000]"},
        {&character, 9, 2.5f, false, "Invalid controller speed target type 9"},
        {&boat, -1, 2.5f, false, "Invalid controller speed target type -1"},
        // Not numbers a saved game could read back: the speed set before stays.
        {&character, 0, inf, false, "Invalid controller speed value [inf] for speed [0]"},
        {&character, 8, -inf, false, "Invalid controller speed value [-inf] for speed [8]"},
        {&boat, 4, nan, false, "Invalid controller speed value [nan] for speed [4]"},
    };
    for (const auto& c : cases) {
        // A logger for each case, so that lastText cannot return the message of an earlier one.
        ScopedLogger caseLog;
        const int32_t sites = host.callSites;
        // Also read for the indices 9 and -1, so speed has to bear an index outside the table and
        // answer the same both times.
        const float before = c.controller->speed(c.index);
        EXPECT_EQ(c.controller->setCharacterSpeed(c.index, c.value), c.stored) << c.index;
        EXPECT_EQ(caseLog->lastText(), c.logged);
        EXPECT_EQ(c.controller->speed(c.index), c.stored ? c.value : before) << c.index;
        // The host is shared by all cases, hence the difference and not the total. A stored speed
        // asks for no call site.
        EXPECT_EQ(host.callSites - sites, c.stored ? 0 : 1) << "a refusal names the script's call site";
    }
}

TEST_F(ModelControllerTest, TheAnimatorsEventsCarryTheirArgumentsInOrderCutTo127)
{
    const std::string longText(200, 'y');
    // The first string is argument 0 and not the label: the label stays empty, the count is 2 and
    // the model's name stands at index 1.
    const ScriptEvent two = makeControllerEvent("done", "keeper");
    const ScriptEvent four = makeControllerEvent("done", "onMoveDone", "keeper", "{lamp}");
    const ScriptEvent five = makeControllerEvent("done", "onActionDone", "keeper", longText, "greeting");
    EXPECT_STREQ(two.label(), "");
    ASSERT_EQ(two.argCount(), 2);
    EXPECT_STREQ(two.arg(1), "keeper");
    ASSERT_EQ(four.argCount(), 4);
    EXPECT_STREQ(four.arg(3), "{lamp}");
    ASSERT_EQ(five.argCount(), 5);
    // The 200 letters are cut to 127 in their own argument only; the one after them arrives whole.
    EXPECT_EQ(std::string(five.arg(3)), longText.substr(0, 127));
    EXPECT_STREQ(five.arg(4), "greeting");
}

TEST_F(ModelControllerTest, TheBaseStartsItsSmootherAtTheModelsPosition)
{
    // Moves the clock off zero before the controller is made, so the start is tested at a time
    // other than 0.
    now.game.time = 4.0;
    RecordingController controller(model, &host, now);
    ASSERT_EQ(controller.positionSmoother().stages.size(), 2u);
    EXPECT_EQ(controller.positionSmoother().stages[0].tau, 0.05f);
    EXPECT_FLOAT_EQ(controller.positionSmoother().stages[1].tau, 0.1f);
    // The z of the fixture's translation (1, 2, 3), there at once without any update of the
    // smoother.
    EXPECT_EQ(controller.positionSmoother().output.z, 3.0f);
    EXPECT_FALSE(controller.releaseRequested());
    controller.requestRelease();
    EXPECT_TRUE(controller.releaseRequested());
}

} // namespace
} // namespace kv
