// The text of one ambient entry: its one-off mark, the channel it names and
// the start-delay range, with a point or a comma as the decimal mark.
#include "core/variables/ScriptVariable.h"
#include "scene/AmbientEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Feeds parseAmbientEntry() the text of an entry, an optional script cell and a range, and
// compares the fields that come back. A "#" is taken off first, then one known channel name;
// without a known one the rest stays whole as the name, on channel 2. For ranges, delayAt() turns
// a number from 0 to 1 into a delay.
TEST(AmbientEntryTest, TheTextNamesTheSoundItsChannelAndWhetherItPlaysOnce)
{
    const struct {
        const char* text;
        const char* name;
        int32_t channel;
        bool once;
    } cases[] = {
        {"waves", "waves", 2, false},
        {"#gull", "gull", 2, true},
        {"effect:thunder", "thunder", 0, false},
        {"voice:bells", "bells", 1, false},
        {"ambient:surf", "surf", 2, false},
        {"ambient_loop:wind", "wind", 3, false},
        {"music:theme", "theme", 4, false},
        {"#effect:thunder", "thunder", 0, true},
        // Only the first channel name is taken off.
        {"effect:voice:bells", "voice:bells", 0, false},
        // The mark must come first.
        {"effect:#thunder", "#thunder", 0, false},
        {"radio:news", "radio:news", 2, false},
        {"Voice:bells", "Voice:bells", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const AmbientEntry entry = parseAmbientEntry(c.text, nullptr, "");
        EXPECT_EQ(entry.name, c.name);
        EXPECT_EQ(entry.channel, c.channel);
        EXPECT_EQ(entry.once, c.once);
        EXPECT_FALSE(entry.skip);
        EXPECT_EQ(entry.startDelay, 0.0f);
    }
}

TEST(AmbientEntryTest, ARangeMakesAOneOffThatStartsWithinIt)
{
    const struct {
        const char* range;
        double unit;
        float delay;
    } cases[] = {
        {"2;4", 0.0, 2.0f},
        {"2;4", 0.5, 3.0f},
        {"2;4", 1.0, 4.0f},
        {"1,5", 0.7, 1.5f},
        {"1,5;2.5", 1.0, 2.5f},
        {"0.25;1,75", 0.5, 1.0f},
        {" 3 ; 1", 0.5, 2.0f},
        {"+2;x", 0.5, 1.0f},
        {"soon", 0.5, 0.0f},
        {"inf", 0.5, 0.0f},
        {"nan;2", 1.0, 2.0f},
    };
    // "2;4" at 0.5 gives 3, half way between the bounds, which may come in either order. A single
    // bound is the delay itself: "1,5" at 0.7 is still 1.5. A bound that is not a finite number
    // counts as 0, so "+2;x" runs from 2 to 0 and gives 1 at 0.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const AmbientEntry entry = parseAmbientEntry("gull", nullptr, c.range);
        // The text has no "#", so the range alone makes the entry a one-off, even "soon", which
        // holds no number.
        EXPECT_TRUE(entry.once);
        EXPECT_NEAR(entry.delayAt(c.unit), c.delay, 1e-5f);
    }
}

TEST(AmbientEntryTest, TheNameKeepsAtMost127CharactersAndTheCellIsKept)
{
    ScriptVariable cell("gull");
    const AmbientEntry entry = parseAmbientEntry(std::string(200, 'w'), &cell, "");
    EXPECT_EQ(entry.name, std::string(127, 'w'));
    EXPECT_EQ(entry.cell, &cell);
}

} // namespace
} // namespace kv
