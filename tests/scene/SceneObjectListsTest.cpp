// The scene's lists as one sub-step after another sees them: the model
// list's periodic tasks spread over forty sub-steps, the reflection task
// following the video option, the forced first sub-step after a saved game
// is read, every other list at phase flags 0, and a still world reaching
// only the sounds.
#include "scene/SceneObjectLists.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "render/device/VideoSettings.h"
#include "scene/ObjectRepository.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

// Keeps the flags of the last call it received and notes the call.
class ScheduleProbe final : public GameObject {
public:
    ScheduleProbe(std::string name, std::vector<std::string>& journal)
        : GameObject(std::move(name)), journal_(journal)
    {
    }
    int32_t type() const override { return OBJECT_MODEL; }
    int32_t sceneIndex() const override { return 1; }

    // The operation is not noted: these tests look at the flags and at who was reached in which
    // order.
    bool simulate(const CurrentTime&, int32_t flags) override { return note(flags); }
    bool update(const CurrentTime&, int32_t flags) override { return note(flags); }
    bool frameUpdate(const CurrentTime&, int32_t flags) override { return note(flags); }
    bool renderUpdate(const CurrentTime&, int32_t flags) override { return note(flags); }

    // Starts at -1, which no expected flag word equals, so a probe that was never called is not
    // mistaken for one called with 0.
    int32_t lastFlags = -1;

private:
    bool note(int32_t flags)
    {
        lastFlags = flags;
        journal_.push_back(name());
        return true;
    }

    std::vector<std::string>& journal_;
};

// Bit n belongs to counters[n] of the schedule: the reflection bit 0b0010 goes with counters[1].
constexpr int32_t TASK_0 = 0b0001;
constexpr int32_t REFLECTION = 0b0010;
constexpr int32_t TASK_3 = 0b1000;
// 0b1001. The two tasks fall due together, so a model shows both bits or neither.
constexpr int32_t COSTLY = TASK_0 | TASK_3;

class SceneObjectListsTest : public testing::Test {
protected:
    ScheduleProbe& add(SceneObjectList& list, const std::string& name, GameObjectLink parent = GameObjectLink())
    {
        auto probe = std::make_unique<ScheduleProbe>(name, journal);
        probe->parentLink.parent = parent;
        // Taken before the pointer is moved away. The move hands over ownership without moving the
        // object, so the reference stays good while the repository keeps the probe.
        ScheduleProbe& placed = *probe;
        std::unique_ptr<GameObject> object = std::move(probe);
        list.append(GameObjectLink(objects.allocate(object)));
        return placed;
    }
    std::vector<ScheduleProbe*> addModels(int32_t count)
    {
        std::vector<ScheduleProbe*> models;
        // Appended in order to an empty list, so the index in the returned vector is also the
        // position the schedule counts by.
        for (int32_t i = 0; i < count; ++i)
            models.push_back(&add(lists.models, "model " + std::to_string(i)));
        return models;
    }
    // One fixed sub-step as the scene runs it: the schedules move on, then
    // simulate reaches every object.
    void simulateStep(bool reflections, bool forceDue = false)
    {
        // The schedules advance before the pass, so the first sub-step of a fresh list runs at
        // phase 1 and not at 0. Swapping the two calls would shift every due position by one.
        lists.advanceSchedules(reflections);
        EXPECT_TRUE(lists.forwardToAll(time, true, SceneOperation::Simulate, forceDue));
    }

    ScopedLogger log;
    ObjectRepository objects;
    SceneObjectLists lists;
    CurrentTime time;
    std::vector<std::string> journal;
};

struct ReflectionCase {
    const char* what;
    int32_t details;
    int32_t water;
    int32_t waterReflection;
    bool expected;
};

TEST_F(SceneObjectListsTest, WaterReflectionsNeedDetailsWaterAndTheOption)
{
    // The rows pin down the condition: details and water must be above 0, while the option must be
    // exactly 1.
    const ReflectionCase cases[] = {
        {"all on", 2, 2, 1, true},
        {"the lowest on values", 1, 1, 1, true},
        {"the fixed pipeline draws no reflections", 0, 2, 1, false},
        {"no water", 2, 0, 1, false},
        {"the option off", 2, 2, 0, false},
        {"only the value 1 turns the option on", 2, 2, 2, false},
    };
    for (const ReflectionCase& c : cases) {
        // Made anew for each row, so no value carries over from the row before.
        VideoSettings video;
        video.details = c.details;
        video.water = c.water;
        video.waterReflection = c.waterReflection;
        EXPECT_EQ(SceneObjectLists::waterReflectionsEnabled(video), c.expected) << c.what;
    }
    EXPECT_TRUE(SceneObjectLists::waterReflectionsEnabled(VideoSettings{})) << "the default video options";
}

TEST_F(SceneObjectListsTest, FortyModelsTakeTheirCostlyTasksOneASubStep)
{
    // One more than the period of forty, so the last model shows what happens when positions wrap
    // around.
    const std::vector<ScheduleProbe*> models = addModels(41);
    std::vector<int32_t> dueCount(models.size(), 0);
    for (int32_t step = 0; step < 40; ++step) {
        simulateStep(false);
        int32_t due = 0;
        // Stops before the 41st model, which would make the count 2 on the sub-step it shares with
        // the first.
        for (size_t i = 0; i < 40; ++i) {
            const int32_t flags = models[i]->lastFlags;
            EXPECT_TRUE(flags == 0 || flags == COSTLY) << "model " << i << " flags " << flags;
            if (flags == COSTLY) {
                ++due;
                ++dueCount[i];
            }
        }
        // Sub-step 0 runs at phase 1 and reaches model 1, sub-step 38 reaches model 39, and
        // sub-step 39 wraps round to model 0.
        EXPECT_EQ(due, 1) << "sub-step " << step;
        // Position 40 leaves remainder 0 by forty, the same as position 0.
        EXPECT_EQ(models[40]->lastFlags, models[0]->lastFlags) << "the 41st shares the first's sub-step";
    }
    for (size_t i = 0; i < 40; ++i)
        EXPECT_EQ(dueCount[i], 1) << "model " << i;
}

TEST_F(SceneObjectListsTest, TheReflectionTaskFollowsTheOptionAtEverySubStep)
{
    const std::vector<ScheduleProbe*> models = addModels(3);
    // Covers the option staying on, going off, coming back and staying off, so a bit left over
    // from the sub-step before would show.
    const bool option[] = {true, true, false, true, false, false};
    for (const bool reflections : option) {
        simulateStep(reflections);
        // The flags are masked because the costly bits come and go meanwhile: at the first
        // sub-step model 1 has 0b1011.
        for (const ScheduleProbe* model : models)
            EXPECT_EQ(model->lastFlags & REFLECTION, reflections ? REFLECTION : 0) << model->name();
    }
}

TEST_F(SceneObjectListsTest, NothingIsDueBeforeTheFirstSubStep)
{
    // advanceSchedules() is deliberately not called in this test.
    const std::vector<ScheduleProbe*> models = addModels(2);
    // Forcing raises only tasks that the schedule already has in use, and before the first advance
    // there are none.
    for (const bool forceDue : {false, true}) {
        EXPECT_TRUE(lists.forwardToAll(time, true, SceneOperation::FrameUpdate, forceDue));
        for (const ScheduleProbe* model : models)
            EXPECT_EQ(model->lastFlags, 0) << model->name() << (forceDue ? " forced" : "");
    }
}

struct ForcedCase {
    bool reflections;
    int32_t forced;
};

TEST_F(SceneObjectListsTest, AForcedSubStepGivesEveryModelEveryPositiveBitAndTheNextCallTheUsualOnes)
{
    for (const ForcedCase c : {ForcedCase{true, COSTLY | REFLECTION}, ForcedCase{false, COSTLY}}) {
        SceneObjectLists fresh;
        // The fresh list brings a fresh schedule, so the second round also starts at phase 1. With
        // the old one its first sub-step would run at phase 2 and the third model would be due.
        // The earlier round's probes leave the list but stay in the repository.
        lists.models = std::move(fresh.models);
        const std::vector<ScheduleProbe*> models = addModels(5);
        simulateStep(c.reflections, true);
        for (const ScheduleProbe* model : models)
            EXPECT_EQ(model->lastFlags, c.forced) << model->name();
        // Forwarded without another advance, so the phase is still 1 and only the forcing has
        // ended.
        EXPECT_TRUE(lists.forwardToAll(time, true, SceneOperation::Update, false));
        // The reflection task is due at every position while the option is on. Model 1 adds its
        // costly bits to that and so reaches the forced value by the ordinary route.
        const int32_t usual = c.reflections ? REFLECTION : 0;
        // The first sub-step moved the phase to 1: the second model is due.
        for (size_t i = 0; i < models.size(); ++i)
            EXPECT_EQ(models[i]->lastFlags, i == 1 ? c.forced : usual) << models[i]->name();
    }
}

TEST_F(SceneObjectListsTest, ObjectsOfTheOtherListsAlwaysReceiveZero)
{
    std::vector<ScheduleProbe*> others = {&add(lists.lights, "light"), &add(lists.particles, "particle"),
        &add(lists.sprites, "sprite"), &add(lists.dialogs, "dialog")};
    // Each channel is a list with a schedule of its own, so each one gets a probe.
    for (int32_t channel = 0; channel < SceneObjectLists::SOUND_CHANNELS; ++channel)
        others.push_back(&add(lists.sounds[static_cast<size_t>(channel)], "sound " + std::to_string(channel)));
    for (int32_t step = 0; step < 3; ++step) {
        // The first round is forced and reflections are on throughout, the conditions under which
        // models would receive the most bits.
        simulateStep(true, step == 0);
        // forwardToAll() does not reach the dialogs, so they are forwarded directly. Without this
        // call the dialog's flags would stay at -1.
        EXPECT_TRUE(lists.dialogs.forward(time, false, SceneOperation::Update, step == 0));
        for (const ScheduleProbe* other : others)
            EXPECT_EQ(other->lastFlags, 0) << other->name() << " at sub-step " << step;
    }
}

TEST_F(SceneObjectListsTest, FreeObjectsOfEveryListRunBeforeAttachedOnesAndAStillWorldReachesOnlySounds)
{
    ScheduleProbe& ship = add(lists.models, "ship");
    // The repository has already placed the ship when add() returns, so its own link can serve as
    // parent for the objects below.
    const GameObjectLink shipLink = GameObjectLink(ship.selfLink());
    add(lists.models, "mast flag", shipLink);
    add(lists.lights, "lantern", shipLink);
    add(lists.particles, "spray");
    add(lists.sprites, "gull");
    add(lists.sounds[0], "ship bell", shipLink);
    add(lists.sounds[4], "waves");
    // Neither journal below has the captain in it: the dialogs stay out of forwardToAll().
    add(lists.dialogs, "captain");

    EXPECT_TRUE(lists.forwardToAll(time, true, SceneOperation::Update, false));
    // The free pass goes through all the lists before the attached pass begins. Gull and waves
    // therefore run ahead of the mast flag, though its list comes before theirs.
    EXPECT_EQ(journal,
        (std::vector<std::string>{"ship", "spray", "gull", "waves", "mast flag", "lantern", "ship bell"}));

    journal.clear();
    // With the world still, the sounds keep both passes: the free waves first, then the attached
    // bell.
    EXPECT_TRUE(lists.forwardToAll(time, false, SceneOperation::Update, false));
    EXPECT_EQ(journal, (std::vector<std::string>{"waves", "ship bell"}));
}

TEST_F(SceneObjectListsTest, EverySchedulesCountersMoveOnEachSubStep)
{
    std::vector<SceneObjectList*> all = {&lists.dialogs, &lists.models, &lists.lights, &lists.particles,
        &lists.sprites};
    // Taken by reference, since the addresses must be those of the scene's own lists and not of
    // copies.
    for (SceneObjectList& channel : lists.sounds)
        all.push_back(&channel);
    // Counter 2 has no period of the scene's own; give it one everywhere.
    for (SceneObjectList* list : all)
        list->schedule.counters[2].period = 3;
    // Two advances take the phase from 0 to 2, still below the period of 3, so the expected value
    // involves no wrap.
    lists.advanceSchedules(false);
    lists.advanceSchedules(false);
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->schedule.counters[2].phase, 2) << "list " << i;
        EXPECT_EQ(all[i]->schedule.counters[2].period, 3) << "list " << i << " keeps a period it was given";
    }
    EXPECT_EQ(lists.models.schedule.counters[0].phase, 2);
    EXPECT_EQ(lists.models.schedule.counters[1].phase, 0) << "without reflections the counter stays at 0";
    // This period is what keeps counter 0 from giving the lights a bit, on ordinary and forced
    // sub-steps alike.
    EXPECT_EQ(lists.lights.schedule.counters[0].period, SceneObjectLists::NEVER_DUE);
}

} // namespace
} // namespace kv
