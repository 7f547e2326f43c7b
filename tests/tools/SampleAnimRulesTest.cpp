// The sample's animation rules, written by kvanim from the sample's text:
// the keeper stands and strides by them.
#include "model/anim/AnimRulesFiles.h"

#include "model/anim/AnimControl.h"
#include "support/SampleData.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::AnimControlTest;

TEST_F(AnimControlTest, TheSamplesKeeperStandsAndWalksByHisRules)
{
    // His stride: his walk travelling along the way he faces; his stand: his
    // idle turned to face that way too.
    addAnimation("stride", test::makeAnimation(5, true, {{"bip01", test::slide}}));
    addAnimation("stand", test::makeAnimation(5, true, {{"bip01 spine", test::slide}}));
    ASSERT_TRUE(addMap("keeper", test::sampleText("anims/keeper.adb.txt")));
    AnimControl control(*model);
    ASSERT_TRUE(control.setRulesMap("keeper"));
    control.enable(true);
    const struct {
        int32_t movement;
        int32_t direction;
        const char* plays;
    } steps[] = {
        {AC_MOVEMENT_IDLE, AC_DIRECTION_NONE, "stand"},
        {AC_MOVEMENT_WALK, AC_DIRECTION_FW, "stride"},
        {AC_MOVEMENT_RUN, AC_DIRECTION_FW_LEFT, "stride"},
        {AC_MOVEMENT_ROTATE, AC_DIRECTION_NONE, "stand"},
    };
    control.state.stance = AC_STANCE_STAND;
    control.state.look = AC_LOOK_MIDDLE;
    for (const auto& step : steps) {
        ASSERT_TRUE(AnimControl::setMovement(control.state, step.movement));
        control.state.direction = step.direction;
        control.state.changeFlags |= AnimControlState::CHANGED;
        EXPECT_TRUE(control.applyRules());
        ASSERT_FALSE(playing(0).empty());
        EXPECT_EQ(playing(0).back(), step.plays) << step.movement;
    }
}

} // namespace
} // namespace kv
