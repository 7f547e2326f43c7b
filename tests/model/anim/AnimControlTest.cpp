/*
 * Drives an animation control through its whole course: a state is set, the rules of the chosen
 * map are scored against it, and the best stance and action rules start sequences on the model's
 * channels 0 and 1. Rules are chosen again only when the state is marked changed, so tests that
 * write state fields directly also set that mark. Switching the control off and on forgets the
 * applied rules and forces a new choice, which several tests use to start over. The slots for
 * applied rules hold an index into the map's list of that kind, -1 when no rule fitted and -2 when
 * none was applied.
 */
#include "AnimRulesFiles.h"

#include "core/util/Random.h"
#include "model/anim/AnimControl.h"
#include "model/anim/AnimCtrlRulesData.h"

#include <gtest/gtest.h>

#include <set>

namespace kv {
namespace {

using test::AnimControlTest;
using test::contentsOf;
using test::memoryStreamOf;

// Sets bits beyond every enumeration as well, so when a state value is refused the mask can't be
// the reason.
constexpr uint32_t ALL = 0xFFFFFFFFu;

// Leaves the change flags at their default, so a test that wants rules chosen must set CHANGED
// after assigning the result.
AnimControlState stateOf(int32_t stance, int32_t movement, int32_t direction, int32_t action, int32_t look)
{
    AnimControlState state;
    state.stance = stance;
    state.movement = movement;
    state.direction = direction;
    state.action = action;
    state.look = look;
    return state;
}

// Each kind adds 10 when its mask allows just the state's value and 1 when it allows others too.
// Five exact masks give 50, five open ones 5, and four exact with one open 41. A single kind that
// doesn't fit brings the whole score to 0, whatever the others add.
TEST(AnimControlRule, ScoresTheMasksAgainstTheState)
{
    const AnimControlState standIdle = stateOf(AC_STANCE_STAND, AC_MOVEMENT_IDLE, AC_DIRECTION_NONE, AC_ACTION_NONE,
                                               AC_LOOK_MIDDLE);
    // One bit for each value of standIdle, in the order of the kinds: stand is value 1, idle 0, no
    // direction 0, no action 0, and middle 1.
    const uint32_t exact[] = {1u << 1, 1u << 0, 1u << 0, 1u << 0, 1u << 1};
    const struct {
        const char* what;
        std::array<uint32_t, AC_KIND_COUNT> masks;
        AnimControlState state;
        int32_t score;
    } cases[] = {
        {"every mask exactly the value", {exact[0], exact[1], exact[2], exact[3], exact[4]}, standIdle, 50},
        {"every mask every value", {0x7, 0x7F, 0x1FF, 0x7FFFF, 0x7}, standIdle, 5},
        {"one mask allowing more", {exact[0], exact[1], exact[2], exact[3], 0x7}, standIdle, 41},
        {"one kind's value missing", {exact[0], 1u << 2, ALL, ALL, ALL}, standIdle, 0},
        {"a negative value", {ALL, ALL, ALL, ALL, ALL}, stateOf(1, 0, 0, 0, -1), 0},
        {"a value past its enumeration", {ALL, ALL, ALL, ALL, ALL}, stateOf(1, 0, 0, 19, 1), 0},
        {"a value past the mask's bits", {ALL, ALL, ALL, ALL, ALL}, stateOf(40, 0, 0, 0, 1), 0},
    };
    // Action 19 is one past the last of 19 values though its mask bit is set, and stance 40 has no
    // bit in a 32-bit mask, so the range has to be checked before any shift.
    for (const auto& c : cases) {
        AnimControlRule rule;
        rule.masks = c.masks;
        EXPECT_EQ(rule.score(c.state), c.score) << c.what;
    }
}

TEST(AnimControlState, TheEnumerationsNameTheirValuesAndDirections)
{
    EXPECT_STREQ(animControlValueName(AC_KIND_ACTION, AC_ACTION_PUT_UP), "put_up");
    EXPECT_EQ(animControlValueIndex(AC_KIND_DIRECTION, "bk+right"), AC_DIRECTION_BK_RIGHT);
    EXPECT_EQ(animControlValueIndex(AC_KIND_STANCE, "sit"), -1);
    EXPECT_STREQ(animControlValueName(AC_KIND_LOOK, 3), "");
    EXPECT_EQ(animControlValueCount(AC_KIND_ACTION), 19);
    const AnimControlDirection diagonal = animControlDirectionVector(AC_DIRECTION_FW_LEFT);
    // A diagonal has 0.707 on both axes, which keeps its length near 1, and left is the negative
    // side of right.
    EXPECT_EQ(diagonal.forward, 0.707f);
    EXPECT_EQ(diagonal.right, -0.707f);
    // A value outside the enumeration gives no movement instead of reading past the table's end.
    EXPECT_EQ(animControlDirectionVector(-1).forward, 0.0f);
}

// Bit 0x1 marks a change, 0x2 a switch from walk to run and 0x4 one from run to walk. A real
// change rebuilds the flags: run to idle with 0x3 set before leaves 0x1. Setting the value already
// held touches nothing, and a refused value leaves both movement and flags as they were.
TEST(AnimControlState, SetMovementMarksChangesAndWalkRunSwitches)
{
    const struct {
        const char* what;
        int32_t from;
        uint32_t flagsBefore;
        int32_t to;
        bool result;
        uint32_t flags;
    } cases[] = {
        {"walk to run", AC_MOVEMENT_WALK, 0, AC_MOVEMENT_RUN, true, 0x3},
        {"run to walk", AC_MOVEMENT_RUN, 0, AC_MOVEMENT_WALK, true, 0x5},
        {"idle to run", AC_MOVEMENT_IDLE, 0, AC_MOVEMENT_RUN, true, 0x1},
        {"a later change forgets the switch", AC_MOVEMENT_RUN, 0x3, AC_MOVEMENT_IDLE, true, 0x1},
        {"unchanged keeps the flags", AC_MOVEMENT_WALK, 0x2, AC_MOVEMENT_WALK, true, 0x2},
        {"past the enumeration", AC_MOVEMENT_WALK, 0, 7, false, 0},
        {"negative", AC_MOVEMENT_WALK, 0, -1, false, 0},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        AnimControlState state;
        state.movement = c.from;
        state.changeFlags = c.flagsBefore;
        EXPECT_EQ(AnimControl::setMovement(state, c.to), c.result) << c.what;
        EXPECT_EQ(state.changeFlags, c.flags) << c.what;
        EXPECT_EQ(state.movement, c.result ? c.to : c.from) << c.what;
        EXPECT_EQ(log->lastText(), c.result ? "" : "invalid animation state AC_MOVEMENT value") << c.what;
    }
}

TEST_F(AnimControlTest, CopyStateRefusesBadValuesOneByOneAndCopiesTheOthers)
{
    AnimControl source(*model);
    AnimControl target(*model);
    // Stance 5, direction 9 and action -1 are out of range, direction by just one, while movement
    // and look are good and differ from the target's.
    source.state = stateOf(5, AC_MOVEMENT_RUN, 9, -1, AC_LOOK_LOW);
    target.state = stateOf(AC_STANCE_STAND, AC_MOVEMENT_WALK, AC_DIRECTION_FW, AC_ACTION_NONE, AC_LOOK_MIDDLE);
    log->clear();
    EXPECT_FALSE(AnimControl::copyState(target, source));
    // The copy enables the target even though it returns false, and neither control was enabled by
    // the test.
    EXPECT_TRUE(target.enabled());
    EXPECT_EQ(target.state.stance, AC_STANCE_STAND);
    EXPECT_EQ(target.state.movement, AC_MOVEMENT_RUN);
    EXPECT_EQ(target.state.direction, AC_DIRECTION_FW);
    EXPECT_EQ(target.state.action, AC_ACTION_NONE);
    EXPECT_EQ(target.state.look, AC_LOOK_LOW);
    // The look changed after the walk/run switch: the switch is forgotten.
    EXPECT_EQ(target.state.changeFlags, AnimControlState::CHANGED);
    const std::vector<std::string> expected = {"invalid animation state AC_STANCE value",
                                               "invalid animation state AC_DIRECTION value",
                                               "invalid animation state AC_ACTION value"};
    std::vector<std::string> texts;
    for (int32_t i = 0; i < log->recordCount(); ++i)
        texts.push_back(log->record(i).text);
    EXPECT_EQ(texts, expected);

    // With the two states equal but for movement, the bad movement is the only thing left to
    // refuse.
    source.state = target.state;
    source.state.movement = -2;
    EXPECT_FALSE(AnimControl::copyState(target, source));
    EXPECT_EQ(log->lastText(), "invalid animation state AC_MOVEMENT value");
    EXPECT_EQ(target.state.movement, AC_MOVEMENT_RUN);
}

TEST_F(AnimControlTest, ARealSwitchOfTheEnabledBitForgetsTheAppliedRules)
{
    AnimControl control(*model);
    control.ruleIndex = {3, -2, -2, 1, -2};
    control.ruleBlend[0] = 0.5f;
    control.enable(true);
    EXPECT_EQ(control.ruleIndex[0], AnimControl::RULE_NONE);
    EXPECT_EQ(control.ruleBlend[0], 0.0f);
    control.ruleIndex[0] = 3;
    // Enabling a control that is already enabled is no switch, so the applied rule planted above
    // must survive.
    control.enable(true);
    EXPECT_EQ(control.ruleIndex[0], 3) << "already enabled";
    // Cleared so that the CHANGED seen below can only come from the switch to disabled.
    control.state.changeFlags = 0;
    control.enable(false);
    EXPECT_EQ(control.ruleIndex[0], AnimControl::RULE_NONE);
    EXPECT_EQ(control.state.changeFlags, AnimControlState::CHANGED);
}

// Stance rules are numbered 0 to 3 in the order written, and the action rule is number 0 of its
// own list. Rule 1 names no values, so it fits every valid state with a score of 5 and serves as
// the fallback.
constexpr const char* HERO_RULES = R"(
name hero
rule stance
stance stand
movement idle
direction none
action none
look middle
item idle blend 0.3
rule stance
item crouch
rule stance
stance stand
movement walk
item walk length 0.16 blend 0.3
rule stance
stance stand
movement run
item run blend 0.3
rule action
action greeting
item wave
)";

TEST_F(AnimControlTest, TheBestRuleOfTheStanceAndTheActionPlays)
{
    ASSERT_TRUE(addMap("hero", HERO_RULES));
    AnimControl control(*model);
    EXPECT_FALSE(control.applyRules()) << "disabled, without a map";
    ASSERT_TRUE(control.setRulesMap("hero"));
    EXPECT_EQ(control.mapName(), "hero");
    EXPECT_FALSE(control.applyRules()) << "disabled";
    control.enable(true);
    control.state = stateOf(AC_STANCE_STAND, AC_MOVEMENT_IDLE, AC_DIRECTION_NONE, AC_ACTION_NONE, AC_LOOK_MIDDLE);
    control.state.changeFlags = AnimControlState::CHANGED;
    EXPECT_TRUE(control.applyRules());
    EXPECT_EQ(playing(0), std::vector<std::string>({"idle"})) << "the exact rule (50) beats every value (5)";
    EXPECT_TRUE(playing(1).empty());
    // The action slot holds -1 because the only action rule wants a greeting; movement, direction
    // and look were not searched and keep -2.
    EXPECT_EQ(control.ruleIndex, (std::array<int32_t, 5> {0, -2, -2, -1, -2}));
    EXPECT_EQ(control.ruleBlend[0], 0.3f);
    EXPECT_NE(model->animation.flags & ModelAnimation::FLAG_CHANNELS_ACTIVE, 0u);

    // Nothing changed: true, and nothing is played again.
    model->animation.channels[0].clear();
    EXPECT_TRUE(control.applyRules());
    EXPECT_TRUE(playing(0).empty());

    // The setter marks the state changed, and the action written directly on the next line is
    // picked up under the same mark.
    ASSERT_TRUE(AnimControl::setMovement(control.state, AC_MOVEMENT_WALK));
    control.state.action = AC_ACTION_GREETING;
    EXPECT_TRUE(control.applyRules());
    EXPECT_EQ(playing(0), std::vector<std::string>({"walk"}));
    EXPECT_EQ(playing(1), std::vector<std::string>({"wave"}));
    EXPECT_EQ(model->animation.channels[1].instance(0)->maskIndex, AC_KIND_ACTION);
    // Walking upright scores 10 + 10 + 1 + 1 + 1 = 23 for rule 2 against 5 for the fallback, while
    // rules 0 and 3 drop out on movement.
    EXPECT_EQ(control.ruleIndex, (std::array<int32_t, 5> {2, -2, -2, 0, -2}));

    // Only the rule of every value fits a crouch.
    control.state.stance = AC_STANCE_CROUCH;
    // A direct write to the stance goes unnoticed without this mark, and applying would return
    // true with the old rule in place.
    control.state.changeFlags |= AnimControlState::CHANGED;
    EXPECT_TRUE(control.applyRules());
    EXPECT_EQ(control.ruleIndex[0], 1);
}

// Both rules score 14, an exact stance and four open kinds, so the generator decides. Seeding
// twice with the same number lets the test draw the value first and the control draw it again;
// this holds only while nothing else draws in between.
TEST_F(AnimControlTest, EqualBestScoresPickByTheIntegerGenerator)
{
    ASSERT_TRUE(addMap("pair", "name pair\nrule stance\nstance stand\nitem idle\nrule stance\nstance stand\nitem wave\n"));
    std::set<int32_t> chosen;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        seedRandomInt(seed);
        const int32_t expected = randomInt() % 2;
        seedRandomInt(seed);
        AnimControl control(*model);
        ASSERT_TRUE(control.setRulesMap("pair"));
        control.enable(true);
        control.state = stateOf(AC_STANCE_STAND, 0, 0, 0, 1);
        control.state.changeFlags = AnimControlState::CHANGED;
        EXPECT_TRUE(control.applyRules());
        EXPECT_EQ(control.ruleIndex[0], expected) << "seed " << seed;
        chosen.insert(control.ruleIndex[0]);
    }
    // Guards against eight seeds that all happen to pick the same rule, which would hide a choice
    // that ignores the generator.
    EXPECT_EQ(chosen.size(), 2u) << "both rules come up";
}

TEST_F(AnimControlTest, AWalkRunSwitchCrossFadesOverASecond)
{
    ASSERT_TRUE(addMap("hero", HERO_RULES));
    AnimControl control(*model);
    ASSERT_TRUE(control.setRulesMap("hero"));
    control.enable(true);
    control.state = stateOf(AC_STANCE_STAND, AC_MOVEMENT_WALK, 0, 0, 1);
    control.state.changeFlags = AnimControlState::CHANGED;
    ASSERT_TRUE(control.applyRules());
    EXPECT_EQ(control.ruleBlend[0], 0.3f);
    ASSERT_TRUE(AnimControl::setMovement(control.state, AC_MOVEMENT_RUN));
    ASSERT_TRUE(control.applyRules());
    EXPECT_EQ(playing(0).back(), "run");
    // The run item asks for 0.3 s, but the walk/run switch bit replaces that with a full second.
    EXPECT_EQ(control.ruleBlend[0], 1.0f);
    EXPECT_EQ(control.state.changeFlags, AnimControlState::WALK_TO_RUN) << "the switch bit stays until the next change";
}

// Passes are turned into seconds by length and speed: 2 x 0.96 / 2 = 0.96. A random start takes a
// second off, 4 x 0.96 - 1 = 2.84, but a single pass of 0.96 stays whole because it would fall
// below zero. A time given in seconds is used as it stands.
TEST_F(AnimControlTest, ThePlayTimeOfTheFirstItemFollowsItsFlags)
{
    const struct {
        const char* item;
        float playTime;
    } cases[] = {
        {"item walk length 0.96 play 2 speed 2", 0.96f},
        {"item walk length 0.96 play 4 random", 2.84f},
        {"item walk length 0.96 play 1 random", 0.96f},
        {"item walk play 2.5 seconds", 2.5f},
    };
    for (const auto& c : cases) {
        // The position in the table makes each name different, from timed0 to timed3, so no case
        // meets a map loaded for an earlier one.
        const std::string name = std::string("timed") + std::to_string(&c - cases);
        ASSERT_TRUE(addMap(name, "name " + name + "\nrule stance\n" + c.item + "\n"));
        AnimControl control(*model);
        ASSERT_TRUE(control.setRulesMap(name));
        control.enable(true);
        control.state = stateOf(AC_STANCE_STAND, 0, 0, 0, 1);
        control.state.changeFlags = AnimControlState::CHANGED;
        ASSERT_TRUE(control.applyRules()) << c.item;
        EXPECT_FLOAT_EQ(control.rulePlayTime[0], c.playTime) << c.item;
    }
}

TEST_F(AnimControlTest, ValuesOutsideTheirEnumerationAndBlockedStancesPlayNothing)
{
    ASSERT_TRUE(addMap("hero", HERO_RULES));
    AnimControl control(*model);
    ASSERT_TRUE(control.setRulesMap("hero"));
    control.enable(true);
    // A negative value written straight into the state, as a save may bring.
    control.state = stateOf(AC_STANCE_STAND, 0, 0, 0, -3);
    control.state.changeFlags = AnimControlState::CHANGED;
    EXPECT_TRUE(control.applyRules());
    EXPECT_EQ(control.ruleIndex[0], AnimControl::RULE_UNMATCHED);
    EXPECT_TRUE(playing(0).empty());

    // An applied movement or direction rule with an index above 0 keeps the stance from being
    // chosen, leaving -1. Index 0 in both slots doesn't block, and the exact stance rule 0 wins.
    const struct {
        int32_t movementRule;
        int32_t directionRule;
        int32_t stanceRule;
    } cases[] = {{1, -2, -1}, {-2, 2, -1}, {0, 0, 0}};
    for (const auto& c : cases) {
        // Off and on makes the control forget the last case's rules. The slots are filled
        // afterwards because the switch would reset them.
        control.enable(false);
        control.enable(true);
        control.ruleIndex[AC_KIND_MOVEMENT] = c.movementRule;
        control.ruleIndex[AC_KIND_DIRECTION] = c.directionRule;
        control.state = stateOf(AC_STANCE_STAND, 0, 0, 0, 1);
        control.state.changeFlags = AnimControlState::CHANGED;
        EXPECT_TRUE(control.applyRules());
        EXPECT_EQ(control.ruleIndex[0], c.stanceRule) << c.movementRule << " " << c.directionRule;
    }
}

// The child's name replaces a star, or follows a name that ends in an underscore: with "cup" the
// items become take_cup_pick and hold_cup, which the fixture provides. There are no such
// animations for "box", so that attempt fails and plays nothing.
TEST_F(AnimControlTest, AStandItemStanceNamesItsAnimationsAfterTheAttachedChild)
{
    ASSERT_TRUE(addMap("hold", "name hold\nrule stance\nstance stand_item\nitem take_*_pick\nitem hold_\n"));
    AnimControl control(*model);
    ASSERT_TRUE(control.setRulesMap("hold"));
    control.enable(true);
    control.state = stateOf(AC_STANCE_STAND_ITEM, 0, 0, 0, 1);
    control.state.changeFlags = AnimControlState::CHANGED;
    log->clear();
    EXPECT_FALSE(control.applyRules());
    EXPECT_EQ(log->lastText(), "Stand Item require attached child object for model [hero] ()");
    EXPECT_EQ(control.ruleIndex[0], 0) << "the choice is kept";
    EXPECT_TRUE(playing(0).empty());

    Model box("box", PoseMatrix::identity());
    scene.attached = &box;
    // The failed attempt kept its choice, so without this switch the control would see nothing to
    // do and never look at the new child.
    control.enable(false);
    control.enable(true);
    EXPECT_FALSE(control.applyRules());
    EXPECT_EQ(log->lastText(), "Can't find animation [hold_box] for object [hero] ()");
    EXPECT_TRUE(playing(0).empty());

    Model cup("cup", PoseMatrix::identity());
    scene.attached = &cup;
    control.enable(false);
    control.enable(true);
    EXPECT_TRUE(control.applyRules());
    EXPECT_EQ(playing(0), std::vector<std::string>({"take_cup_pick", "hold_cup"}));
}

TEST_F(AnimControlTest, TheObjectsOwnMapWinsOverTheSharedOne)
{
    ASSERT_TRUE(addMap("guard", "name guard\nrule stance\nitem idle\n"));
    AnimControl control(*model);
    EXPECT_TRUE(control.setRulesMap("guard"));
    EXPECT_EQ(control.mapName(), "guard");
    // The object's own map is named after the shared one with a dot and the object's name. It is
    // added only now, so the first call had to fall back to the shared map.
    ASSERT_TRUE(addMap("guard.hero", "name guard.hero\nrule stance\nitem walk\n"));
    EXPECT_TRUE(control.setRulesMap("guard"));
    EXPECT_EQ(control.mapName(), "guard.hero");

    log->clear();
    EXPECT_FALSE(control.setRulesMap("nomap"));
    // A failed lookup doesn't leave the earlier map in use; the control ends up with none.
    EXPECT_FALSE(control.hasMap());
    EXPECT_EQ(log->lastText(), "Object [hero]: Required animation rules map [nomap] for model []");
    control.enable(true);
    log->clear();
    EXPECT_FALSE(control.applyRules());
    EXPECT_EQ(log->recordCount(), 0) << "silently";
}

} // namespace
} // namespace kv
