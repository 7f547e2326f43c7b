/*
 * Checks how a script event turns its texts into a call and how the event queue stores and returns
 * events. An event keeps its function name as argument 0, so the count includes the name and real
 * arguments start at 1. The queue is filled with append and drained with takeFirst, which returns
 * false once nothing is left.
 */
#include "core/script/ScriptEvent.h"
#include "core/script/ScriptEventQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

TEST(ScriptEvent, CallTextQuotesTheArguments)
{
    struct Case {
        std::vector<const char*> args;
        const char* expected;
    };
    // An event without arguments has no name to call and gives NULL; an empty argument still gets
    // its own pair of quotes.
    const Case cases[] = {
        {{}, "NULL"},
        {{"f"}, "f();"},
        {{"f", "a"}, "f('a');"},
        {{"f", "a", "", "c"}, "f('a', '', 'c');"},
    };
    for (const Case& c : cases) {
        ScriptEvent event;
        for (const char* arg : c.args)
            ASSERT_TRUE(event.addArg(arg));
        EXPECT_EQ(event.callText(), c.expected);
    }
}

TEST(ScriptEvent, TextsAreCutTo127CharactersAndArgumentsGrowOneByOne)
{
    const std::string longText(200, 'z');
    ScriptEvent event(longText.c_str());
    event.setLabel(longText.c_str());
    EXPECT_EQ(std::string(event.functionName()), std::string(127, 'z'));
    EXPECT_EQ(std::string(event.label()), std::string(127, 'z'));
    EXPECT_TRUE(event.addArg("x"));
    EXPECT_EQ(event.argCount(), 2);
    EXPECT_EQ(event.arg(2), nullptr);
    EXPECT_EQ(event.arg(-1), nullptr);

    ScriptEvent copy;
    ASSERT_TRUE(copy.assign(event));
    // Releasing the source before reading the copy proves that the two share no storage.
    event.release();
    EXPECT_EQ(event.argCount(), 0);
    EXPECT_EQ(event.functionName(), nullptr);
    EXPECT_STREQ(copy.arg(1), "x") << "a copy owns its own arguments";
    EXPECT_EQ(std::string(copy.label()), std::string(127, 'z'));
}

TEST(ScriptEventQueue, KeepsPostingOrderAndGrowsByDoubling)
{
    ScriptEventQueue queue;
    // Capacity is noted after each append: the third event forces 2 to 4, the fourth still fits,
    // and the fifth forces 8.
    std::vector<size_t> capacities;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        ASSERT_TRUE(queue.append(ScriptEvent(name)));
        capacities.push_back(queue.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8}));
    ScriptEvent event;
    std::string order;
    while (queue.takeFirst(event))
        order += event.functionName();
    EXPECT_EQ(order, "abcde");
    EXPECT_TRUE(queue.empty());
}

} // namespace
} // namespace kv
