/*
 * Checks that an animation control's save record gives back what was written, and that damaged
 * records are refused with a negative result and no map name. One test lets the control write its
 * own record; the other lays the same fields out by hand, so the reader can meet lengths and
 * values of the test's choosing. The record names its rules map, so the map is added to the
 * fixture's manager before a record that should be accepted is read.
 */
#include "AnimRulesFiles.h"

#include "core/stream/FieldWriter.h"
#include "model/anim/AnimControl.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::AnimControlTest;
using test::contentsOf;
using test::memoryStreamOf;

TEST_F(AnimControlTest, TheRecordRoundTrips)
{
    ASSERT_TRUE(addMap("hero", "name hero\nrule stance\nitem idle\n"));
    AnimControl saved(*model);
    ASSERT_TRUE(saved.setRulesMap("hero"));
    // Enabling comes before the fields below are filled, because a real switch of that bit resets
    // the applied rules and marks the state changed.
    saved.enable(true);
    saved.state.changeFlags = 0x5;
    saved.state.stance = AC_STANCE_CROUCH;
    saved.state.movement = AC_MOVEMENT_WALK;
    saved.state.direction = AC_DIRECTION_BK_LEFT;
    saved.state.action = AC_ACTION_PUT_UP;
    saved.state.look = AC_LOOK_LOW;
    // Index 4 lies past the map's single rule; the record has to return it unchecked.
    saved.ruleIndex = {4, -2, -2, -1, -2};
    saved.ruleBlend = {0.25f, 0, 0, 1.5f, 0};
    saved.rulePlayTime = {2.5f, 0, 0, 0.75f, 0};
    MemoryStream stream;
    const int32_t written = saved.write(stream);
    // State 24, flags 4, three arrays of five 4-byte slots, name length 2, "hero" 4: 94 bytes.
    EXPECT_EQ(written, 24 + 4 + 3 * 20 + 2 + 4);

    AnimControl restored(*model);
    ASSERT_EQ(stream.setPosition(0), 0);
    EXPECT_EQ(restored.read(stream), written);
    EXPECT_EQ(restored.mapName(), "hero");
    EXPECT_EQ(restored.flags, saved.flags);
    EXPECT_EQ(restored.state.changeFlags, 0x5u);
    EXPECT_EQ(restored.state.direction, AC_DIRECTION_BK_LEFT);
    EXPECT_EQ(restored.state.action, AC_ACTION_PUT_UP);
    EXPECT_EQ(restored.state.look, AC_LOOK_LOW);
    EXPECT_EQ(restored.ruleIndex, saved.ruleIndex);
    EXPECT_EQ(restored.ruleBlend, saved.ruleBlend);
    EXPECT_EQ(restored.rulePlayTime, saved.rulePlayTime);
}

// A record whose fields are written one by one, the name length free.
std::string recordBytes(uint16_t nameLength, const std::string& name)
{
    MemoryStream stream;
    FieldWriter out(stream);
    out(uint32_t {1});
    for (int32_t i = 0; i < 5; ++i)
        out(int32_t {-7});
    out(uint32_t {3});
    for (int32_t i = 0; i < 5; ++i)
        out(int32_t {1000});
    for (int32_t i = 0; i < 10; ++i)
        out(1.0f);
    out(nameLength);
    out.bytes(name.data(), static_cast<int32_t>(name.size()));
    return contentsOf(stream);
}

// The 94-byte good record is cut at 10 (state ends at 24), at 40 (after three of five indices) and
// at 89 (one byte into the name length).
TEST_F(AnimControlTest, MalformedRecordsAreRefused)
{
    const std::string good = recordBytes(4, "hero");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a name of 128 bytes", recordBytes(128, std::string(128, 'n'))},
        {"a name longer than the record", recordBytes(60, "hero")},
        {"cut in the state", good.substr(0, 10)},
        {"cut in the rule slots", good.substr(0, 40)},
        {"cut before the name", good.substr(0, good.size() - 5)},
    };
    for (const auto& c : cases) {
        AnimControl control(*model);
        MemoryStream stream = memoryStreamOf(c.bytes);
        EXPECT_LT(control.read(stream), 0) << c.what;
        EXPECT_EQ(control.mapName(), "") << c.what;
    }
    // Hostile values read as they are and then fit no rule.
    ASSERT_TRUE(addMap("hero", "name hero\nrule stance\nitem idle\n"));
    AnimControl control(*model);
    MemoryStream stream = memoryStreamOf(good);
    ASSERT_EQ(control.read(stream), static_cast<int32_t>(good.size()));
    control.flags = AnimControl::ENABLED | AnimControl::HAS_MAP;
    EXPECT_TRUE(control.applyRules());
    EXPECT_EQ(control.ruleIndex[0], AnimControl::RULE_UNMATCHED);
    // Applying leaves the movement slot alone, so the 1000 from the record stays.
    EXPECT_EQ(control.ruleIndex[1], 1000);
}

} // namespace
} // namespace kv
