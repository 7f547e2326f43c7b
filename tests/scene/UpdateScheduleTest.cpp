// The frame-skip scheduler: which phase-flag bits an object at a list
// position receives, and how the counters move from sub-step to sub-step.
#include "scene/UpdateSchedule.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

namespace kv {
namespace {

using Counters = std::array<UpdateSchedule::Counter, UpdateSchedule::COUNTERS>;

// A counter is {phase, period}. With a period of -1 it gives no bit, even when forced, and
// advance() leaves its phase at 0.
constexpr UpdateSchedule::Counter NEVER{0, -1};

UpdateSchedule scheduleOf(const Counters& counters)
{
    UpdateSchedule schedule;
    schedule.counters = counters;
    return schedule;
}

// The model list's schedule with water reflections on: tasks 0 and 3 every
// 40th sub-step, task 1 every time.
UpdateSchedule modelSchedule()
{
    // The index of a counter is the number of its flag bit, so this schedule gives 0b1011 at a
    // position where the 40s are due and 0b0010 elsewhere.
    return scheduleOf({{{0, 40}, {0, 1}, NEVER, {0, 40}}});
}

struct PhaseCase {
    const char* what;
    Counters counters;
    int32_t position;
    bool forceDue;
    int32_t expected;
};

// An unforced bit is set when position modulo period equals the phase: 45 % 40 is 5 and meets {5,
// 40}, while 6 does not. Forcing skips that comparison but not the test for a positive period, so
// {3, 40} at position 0 still gives its bit and NEVER gives none.
const PhaseCase PHASE_CASES[] = {
    {"without a period nothing comes due", {{NEVER, NEVER, NEVER, NEVER}}, 0, false, 0},
    {"forcing gives no bit without a period", {{NEVER, NEVER, NEVER, NEVER}}, 3, true, 0},
    {"period 1 is due at every position", {{NEVER, {0, 1}, NEVER, NEVER}}, 7, false, 0b0010},
    {"period 40 is due where position meets phase", {{{5, 40}, NEVER, NEVER, NEVER}}, 5, false, 0b0001},
    {"forty places on it is due again", {{{5, 40}, NEVER, NEVER, NEVER}}, 45, false, 0b0001},
    {"elsewhere it is not", {{{5, 40}, NEVER, NEVER, NEVER}}, 6, false, 0},
    {"the model list at its due position", {{{0, 40}, {0, 1}, NEVER, {0, 40}}}, 40, false, 0b1011},
    {"the model list elsewhere", {{{0, 40}, {0, 1}, NEVER, {0, 40}}}, 1, false, 0b0010},
    {"forcing gives every positive period", {{{3, 40}, {0, 1}, NEVER, {3, 40}}}, 0, true, 0b1011},
    {"four periods forced stay within four bits", {{{0, 1}, {0, 1}, {0, 1}, {0, 1}}}, 1000, true, 0b1111},
};

TEST(UpdateScheduleTest, PhaseFlagsFollowPositionAndCounters)
{
    for (const PhaseCase& c : PHASE_CASES)
        EXPECT_EQ(scheduleOf(c.counters).phaseFlags(c.position, c.forceDue), c.expected) << c.what;
}

TEST(UpdateScheduleTest, FortyModelsComeDueOneASubStepAndTheFortyFirstSharesWithTheFirst)
{
    UpdateSchedule schedule = modelSchedule();
    std::set<int32_t> reached;
    for (int32_t step = 0; step < 40; ++step) {
        // Advancing comes before looking, so step 0 sees phase 1 and the last step sees the phase
        // wrapped back to 0.
        schedule.advance();
        int32_t due = 0;
        for (int32_t position = 0; position < 40; ++position) {
            const int32_t flags = schedule.phaseFlags(position, false);
            EXPECT_EQ(flags & 0b0010, 0b0010) << "reflections are due every time";
            if ((flags & 0b1001) == 0b1001) {
                ++due;
                reached.insert(position);
            } else {
                EXPECT_EQ(flags & 0b1001, 0) << "tasks 0 and 3 come due together";
            }
        }
        EXPECT_EQ(due, 1) << "sub-step " << step;
        EXPECT_EQ(schedule.phaseFlags(40, false), schedule.phaseFlags(0, false)) << "sub-step " << step;
    }
    // The set drops repeats. One due position in each of the 40 steps and 40 different positions
    // together prove that none is skipped or served twice.
    EXPECT_EQ(reached.size(), 40u) << "each model comes due once in forty sub-steps";
}

struct AdvanceCase {
    const char* what;
    int32_t period;
    int32_t steps;
    int32_t expectedPhase;
};

// From phase 0 the 39th step gives 39, the 40th would give 40 and wraps to 0, and the 41st gives
// 1.
const AdvanceCase ADVANCE_CASES[] = {
    {"a counter that never comes due stays at 0", -1, 5, 0},
    {"period 1 stays at 0", 1, 5, 0},
    {"period 40 counts up", 40, 39, 39},
    {"period 40 wraps when it reaches the period", 40, 40, 0},
    {"and counts on", 40, 41, 1},
};

TEST(UpdateScheduleTest, AdvanceWrapsAtThePeriod)
{
    for (const AdvanceCase& c : ADVANCE_CASES) {
        UpdateSchedule schedule = scheduleOf({{{0, c.period}, NEVER, NEVER, NEVER}});
        for (int32_t i = 0; i < c.steps; ++i)
            schedule.advance();
        EXPECT_EQ(schedule.counters[0].phase, c.expectedPhase) << c.what;
        // The neighbour must stay put: advancing one counter may not carry into the next.
        EXPECT_EQ(schedule.counters[1].phase, 0) << c.what;
    }
}

TEST(UpdateScheduleTest, APhaseBeyondAShortenedPeriodWrapsAtTheNextAdvance)
{
    // Phase 30 moves to 31, which is already past the new period of 1. A wrap that tested for
    // equality would miss it and count on, and since any position modulo 1 is 0, the task would
    // never come due again.
    UpdateSchedule schedule = scheduleOf({{{30, 40}, NEVER, NEVER, NEVER}});
    schedule.counters[0].period = 1;
    schedule.advance();
    EXPECT_EQ(schedule.counters[0].phase, 0);
    EXPECT_EQ(schedule.phaseFlags(0, false), 0b0001);
}

} // namespace
} // namespace kv
