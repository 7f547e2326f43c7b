/*
 * Follows a rules map from its text form through the writer's image and bytes into the reader, and
 * then through the resource manager that loads it from a packed game file. The reader's tests
 * start from one good image and change a field or cut the bytes, so a refusal can be put down to
 * that single difference. A refused file gives a negative result and leaves no rules behind. The
 * text parser's error messages and the manager's refusal to compile are checked as well.
 */
#include "AnimRulesFiles.h"

#include "core/resource/ResourceGame.h"
#include "model/anim/AnimCtrlRulesData.h"
#include "model/anim/AnimCtrlRulesManager.h"
#include "model/anim/AnimationSequence.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

using test::AnimControlTest;
using test::contentsOf;
using test::memoryStreamOf;

// Holds two stance rules and one action rule. Lines left out, such as the first rule's direction,
// stand for every value of that kind.
constexpr const char* KEEPER_RULES = R"(
name keeper
rule stance
stance stand
movement idle rotate
sequence idle
item idle length 1.2 blend 0.4 play 2 loop
rule stance
stance crouch stand
movement walk
direction fw fw+left fw+right
item walk length 0.96 start 0.5 speed 1.5 random
item idle weight 0.5
rule action
action take_floor take_up
look *
item pick seconds play 3
)";

int32_t readRules(const std::string& bytes, AnimCtrlRulesData& out)
{
    MemoryStream stream = memoryStreamOf(bytes);
    return out.read(stream);
}

TEST(AnimControlRulesFile, TheWritersMapReadsBack)
{
    const std::string bytes = test::rulesBytes(test::rulesImage(KEEPER_RULES));
    AnimCtrlRulesData map;
    // The reader returns the bytes it consumed, so equality shows that nothing is left over at the
    // end.
    ASSERT_EQ(readRules(bytes, map), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(map.name, "keeper");
    ASSERT_EQ(map.rules[AC_KIND_STANCE].size(), 2u);
    EXPECT_TRUE(map.rules[AC_KIND_MOVEMENT].empty());
    ASSERT_EQ(map.rules[AC_KIND_ACTION].size(), 1u);

    const AnimControlRule& idle = map.rules[AC_KIND_STANCE][0];
    // Each mask has one bit per allowed value: stand is value 1, giving 0x2, and idle with rotate
    // are values 0 and 1, giving 0x3. The kinds the rule doesn't name get all their bits: 9
    // directions, 19 actions and 3 looks.
    EXPECT_EQ(idle.masks, (std::array<uint32_t, 5> {0x2, 0x3, 0x1FF, 0x7FFFF, 0x7}));
    EXPECT_EQ(idle.sequenceFlags, AnimationSequence::SEQUENCE_IDLE);
    ASSERT_EQ(idle.items.size(), 1u);
    EXPECT_EQ(idle.items[0].nameView(), "idle");
    EXPECT_EQ(idle.items[0].length, 1.2);
    EXPECT_EQ(idle.items[0].blendPeriod, 0.4);
    EXPECT_EQ(idle.items[0].playTime, 2.0);
    EXPECT_EQ(idle.items[0].flags, AnimationSequenceItem::ITEM_PLAY_PASSES | AnimationSequenceItem::ITEM_LOOP);

    const AnimControlRule& walk = map.rules[AC_KIND_STANCE][1];
    EXPECT_EQ(walk.masks[AC_KIND_STANCE], 0x3u);
    EXPECT_EQ(walk.masks[AC_KIND_DIRECTION], (1u << 1) | (1u << 5) | (1u << 6));
    ASSERT_EQ(walk.items.size(), 2u);
    EXPECT_EQ(walk.items[0].speed, 1.5);
    EXPECT_EQ(walk.items[0].start, 0.5);
    EXPECT_NE(walk.items[0].flags & AnimationSequenceItem::ITEM_RANDOM_START, 0u);
    EXPECT_NE(walk.items[1].flags & AnimationSequenceItem::ITEM_PARTIAL_WEIGHT, 0u);

    const AnimControlRule& pick = map.rules[AC_KIND_ACTION][0];
    EXPECT_EQ(pick.masks[AC_KIND_ACTION], (1u << 10) | (1u << 13));
    // The word "seconds" in the item line leaves the passes flag off, so the 3 below is a time and
    // not a number of passes.
    EXPECT_EQ(pick.items[0].flags & AnimationSequenceItem::ITEM_PLAY_PASSES, 0u);
    EXPECT_EQ(pick.items[0].playTime, 3.0);
}

TEST(AnimControlRulesFile, MalformedFilesAreRefusedBeforeAllocating)
{
    const AnimRulesImage good = test::rulesImage(KEEPER_RULES);
    const std::string goodBytes = test::rulesBytes(good);
    // Works on a copy of the good image, so one case's change can't leak into the next.
    const auto changed = [&good](auto change) {
        AnimRulesImage image = good;
        change(image);
        return test::rulesBytes(image);
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a name of 128 bytes", changed([](AnimRulesImage& i) { i.name = std::string(128, 'k'); })},
        {"a name longer than the file", changed([](AnimRulesImage& i) { i.nameLength = 200; })},
        {"a negative rule count", changed([](AnimRulesImage& i) { i.ruleCounts[AC_KIND_MOVEMENT] = -1; })},
        {"a rule count past the bytes", changed([](AnimRulesImage& i) { i.ruleCounts[AC_KIND_STANCE] = 0x7FFFFFFF; })},
        {"a negative item count", changed([](AnimRulesImage& i) { i.rules[AC_KIND_ACTION][0].itemCount = -3; })},
        {"an item count past the bytes",
         changed([](AnimRulesImage& i) { i.rules[AC_KIND_STANCE][1].itemCount = 1000000; })},
        {"a list missing", goodBytes.substr(0, goodBytes.size() - 4 - 36 - 184)},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        AnimCtrlRulesData map;
        // A rule is planted before reading, so the empty lists below prove that a refusal also
        // drops what the map held before.
        map.rules[AC_KIND_LOOK].emplace_back();
        EXPECT_LT(readRules(c.bytes, map), 0) << c.what;
        for (const auto& list : map.rules)
            EXPECT_TRUE(list.empty()) << c.what;
        EXPECT_NE(log->lastText(), "") << c.what;
    }
    // Tries every proper prefix, from no bytes to one short of the whole, so there is no point at
    // which a shortened file passes as complete.
    for (size_t cut = 0; cut < goodBytes.size(); ++cut) {
        ScopedLogger log;
        AnimCtrlRulesData map;
        EXPECT_LT(readRules(goodBytes.substr(0, cut), map), 0) << cut;
    }
    // A name that fills the item's buffer ends before its last byte.
    AnimRulesImage unterminated = good;
    // Leaves no terminator in the 128-byte name; the reader has to end it itself, which leaves 127
    // characters.
    unterminated.rules[AC_KIND_ACTION][0].items[0].name.fill('x');
    AnimCtrlRulesData map;
    ASSERT_GT(readRules(test::rulesBytes(unterminated), map), 0);
    EXPECT_EQ(map.rules[AC_KIND_ACTION][0].items[0].nameView().size(), 127u);
}

TEST(AnimControlRulesFile, TheTextFormNamesWhatIsWrong)
{
    // Lines are counted from 1. The first text lacks a name line too, yet the stance error is the
    // one reported: a missing name belongs to no line and comes up only when the lines themselves
    // are good.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"rule stance\nstance lie\n", "line 2: unknown stance value [lie]"},
        {"name x\nitem idle\n", "line 2: item needs a rule above it"},
        {"name x\nrule sitting\n", "line 2: rule takes a kind: stance, movement, direction, action or look"},
        {"name x\nrule stance\nitem idle speed 0\n", "line 3: an item's speed is above 0"},
        {"name x\nrule stance\nitem idle blend\n", "line 3: blend takes a number"},
        {"rule stance\n", "the map has no name line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseAnimRulesSource(c.text).error, c.error) << c.text;
}

TEST(AnimControlRulesFile, TheManagerLoadsMapsAndRefusesToCompile)
{
    test::ResourceGame game;
    game.file("keeper.adb", test::rulesBytes(test::rulesImage(KEEPER_RULES)));
    AnimRulesImage broken = test::rulesImage(KEEPER_RULES);
    // Only the count is spoiled, so the file is found in the pack and the failure comes from
    // reading it.
    broken.ruleCounts[AC_KIND_LOOK] = -1;
    game.file("broken.adb", test::rulesBytes(broken));
    const std::string data = "[data#.pak]\n.adb >> files\n";
    game.dir.write("src/data.txt", data);
    ASSERT_TRUE(game.start()) << game.log->lastText();

    AnimCtrlRulesManager rules(*game.context);
    ResourceEntry* keeper = rules.findOrCreate("keeper", true);
    ASSERT_NE(keeper, nullptr);
    // Creating the entry doesn't prove the data good. With no stream passed in, loading the header
    // reads the map from the game's files.
    ASSERT_TRUE(keeper->slot().loadHeader(nullptr));
    EXPECT_EQ(AnimCtrlRulesManager::dataOf(*keeper)->name, "keeper");

    ResourceEntry* failed = rules.findOrCreate("broken", true);
    ASSERT_NE(failed, nullptr);
    // The entry of a broken map still exists after the failed load, but it has no data, so callers
    // must check for null.
    EXPECT_FALSE(failed->slot().loadHeader(nullptr));
    EXPECT_EQ(AnimCtrlRulesManager::dataOf(*failed), nullptr);
    const std::vector<std::string> messages = game.messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Failed read animation rules [broken] data"), messages.end());

    rules.releaseAll();
    EXPECT_EQ(rules.find("keeper"), nullptr);

    const std::string source = game.dir.file("src/hero.xls");
    // The source file is really there, so the refusal can't be blamed on a missing input. The log
    // is cleared next because the messages are compared as a whole list.
    game.dir.write("src/hero.xls", "sheet");
    game.log->clear();
    EXPECT_FALSE(rules.compile(source, game.dir.file("out.adb"), "hero"));
    EXPECT_EQ(game.messages(), (std::vector<std::string> {"animation rules compilation NOT possible in game",
                                                          "Can't compile animation rules file [" + source + "]"}));
}

} // namespace
} // namespace kv
