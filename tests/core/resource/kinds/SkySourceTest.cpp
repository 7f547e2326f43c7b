// The sky source importer: each record's defaults, where a key is found,
// value lists short of a ",", and numbers in any process locale.
#include "core/resource/kinds/SkySource.h"
#include "core/log/Logger.h"
#include "support/NumericLocale.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace kv {
namespace {

using Colour = std::array<float, 3>;

// Parses short sky source texts and compares the resulting records and logged errors with literal
// values. parse lays a text over the default records, so whatever a text does not set must still
// show its default. The fixture's logger collects the importer's reports; parse empties it first,
// so messages answers for the latest parse only.
class SkySourceTest : public ::testing::Test {
protected:
    KvSkyDataInstance parse(const std::string& text)
    {
        KvSkyDataInstance sky = defaultSkyData();
        // Cleared after the defaults are made and before the parse, so that a test may parse
        // several texts and still compare exact message lists.
        log->clear();
        parseSkySource(text, "harbour", sky);
        return sky;
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            texts.push_back(log->record(i).text);
        return texts;
    }

    ScopedLogger log;
};

// The defaults depend on the time of day alone: each row is checked against every weather. The
// values that differ by time are in the table, those shared by all sixteen records are literals in
// the loop. Only the morning has a near fog distance of 80 instead of 100.
TEST_F(SkySourceTest, EachTimeOfDayStartsFromItsDefaults)
{
    const KvSkyDataInstance sky = defaultSkyData();
    const struct {
        int32_t time;
        Colour skyColor;
        Colour starsColor;
        Colour cloudsColor;
        Colour horizonColor;
        float fogNear;
    } cases[] = {
        {SKY_MORNING, {0.7f, 0.6f, 0.6f}, {0.4f, 0.4f, 0.4f}, {0.7f, 0.6f, 0.6f}, {0.85f, 0.8f, 0.8f}, 80.0f},
        {SKY_DAY, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.85f, 0.85f, 0.85f}, 100.0f},
        {SKY_EVENING, {0.4f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.7f}, {0.6f, 0.5f, 0.5f}, {0.75f, 0.7f, 0.7f}, 100.0f},
        {SKY_NIGHTTIME, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.2f, 0.2f, 0.22f}, {0.01f, 0.01f, 0.05f}, 100.0f},
    };
    for (const auto& c : cases) {
        for (int32_t weather = 0; weather < SKY_WEATHER_COUNT; ++weather) {
            const SkyRecord& r = sky.record(c.time, weather);
            SCOPED_TRACE(std::string(skyTimeOfDayName(c.time)) + " " + skyWeatherName(weather));
            EXPECT_EQ(r.skyColor, c.skyColor);
            EXPECT_EQ(r.starsColor, c.starsColor);
            EXPECT_EQ(r.cloudsColor, c.cloudsColor);
            EXPECT_EQ(r.horizonColor, c.horizonColor);
            EXPECT_EQ(r.fogNear, c.fogNear);
            EXPECT_EQ(r.fogFar, 1500.0f);
            EXPECT_EQ(r.skyFog, 0.003f);
            EXPECT_EQ(r.cloudsSpeed, 0.01f);
            EXPECT_EQ(r.depthAmount, 0.5f);
            EXPECT_EQ(r.depthNearBase, 0.0f);
            EXPECT_EQ(r.depthNearScale, -0.2f);
            EXPECT_EQ(r.depthFarBase, 4.0f);
            EXPECT_EQ(r.depthFarScale, 5.0f);
            EXPECT_EQ(r.bloom, (Colour {0.6f, 1.0f, 1.0f}));
            // The depth-of-field distances keep the values of a new record.
            EXPECT_EQ(r.depthNear, 0.5f);
            EXPECT_EQ(r.depthFocus, 6.0f);
            EXPECT_EQ(r.depthFar, 50.0f);
        }
    }
}

// The text mixes cases ([Day], SkyColor), so section and key names must match without regard to
// case. Colours are given as 0 to 255 and stored divided by 255: 51 becomes 0.2 and 102 becomes
// 0.4. The bloom values are stored as written, without that division.
TEST_F(SkySourceTest, KeysFillTheRecordOfTheirTimeOfDayAndWeather)
{
    const KvSkyDataInstance sky = parse("[Day]\n(Clouds)\nSkyColor 255 51 0\nhorizontcolor 0 0 255\n"
                                        "cloudscolor 102 102 102\nstarscolor 1 2 3\ncloudsspeed 0.05\n"
                                        "skyfog -0.25\nbloom 0.5, 2, 3.5\n");
    const SkyRecord& r = sky.records[5]; // day with clouds
    // Compares addresses, not contents: it ties index 5 to this pair of time and weather even if
    // another record held equal values.
    EXPECT_EQ(&r, &sky.record(SKY_DAY, SKY_CLOUDS));
    EXPECT_EQ(r.skyColor, (Colour {1.0f, 0.2f, 0.0f}));
    EXPECT_EQ(r.horizonColor, (Colour {0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(r.cloudsColor, (Colour {0.4f, 0.4f, 0.4f}));
    EXPECT_EQ(r.starsColor, (Colour {1 / 255.0f, 2 / 255.0f, 3 / 255.0f}));
    EXPECT_EQ(r.cloudsSpeed, 0.05f);
    EXPECT_EQ(r.skyFog, -0.25f); // a minus sign reads negative
    EXPECT_EQ(r.bloom, (Colour {0.5f, 2.0f, 3.5f}));
    EXPECT_TRUE(messages().empty());
    // Day clear lies before the clouds part; nothing else was touched.
    EXPECT_EQ(sky.record(SKY_DAY, SKY_CLEAR), defaultSkyData().record(SKY_DAY, SKY_CLEAR));
}

// The search for a weather part starts at its time of day but does not stop at the next section.
// [evening] has no (fog), so evening fog runs on to the (fog) under [nighttime] and takes 7, while
// evening clear finds its own part and takes 1.
TEST_F(SkySourceTest, AMissingPartTakesTheNextPartOfItsWeather)
{
    const KvSkyDataInstance sky = parse("[evening]\n(clear)\nskyfog 1\n[nighttime]\n(fog)\nskyfog 7\n");
    EXPECT_EQ(sky.record(SKY_EVENING, SKY_CLEAR).skyFog, 1.0f);
    EXPECT_EQ(sky.record(SKY_EVENING, SKY_FOG).skyFog, 7.0f);
    EXPECT_EQ(sky.record(SKY_NIGHTTIME, SKY_FOG).skyFog, 7.0f);
    // The morning has no section at all: its records keep their defaults.
    EXPECT_EQ(sky.record(SKY_MORNING, SKY_FOG).skyFog, 0.003f);
}

TEST_F(SkySourceTest, ValueListsShortOfACommaAreReportedPerMissingValue)
{
    const struct {
        const char* line;
        // One report for each value that was not taken, all with the same number: the place of the
        // first missing value. "depth 1, 2, 3" lacks the fourth and fifth, so "Expected 4 arg"
        // comes twice.
        std::vector<std::string> reports;
        // A value not taken keeps its default: 100 and 1500 for the fog, then 0, -0.2, 4, 5 and
        // 0.5 for the depth. "fogtime 20" has no comma, so even the 20 is dropped and both
        // distances stay. In "depth 1,2 3" the space does not separate values: 1 and 2 are taken,
        // the 3 is not, and depthFarBase stays 4.
        float fogNear, fogFar, depthNearBase, depthNearScale, depthFarBase, depthFarScale, depthAmount;
    } cases[] = {
        {"fogtime 20, 300\n", {}, 20, 300, 0, -0.2f, 4, 5, 0.5f},
        {"fogtime 20\n",
         {"Sky [harbour]: Expected 2 arg for [fogtime] (clear:day)",
          "Sky [harbour]: Expected 2 arg for [fogtime] (clear:day)"},
         100, 1500, 0, -0.2f, 4, 5, 0.5f},
        {"depth 1, 2, 3\n",
         {"Sky [harbour]: Expected 4 arg for [depth] (clear:day)",
          "Sky [harbour]: Expected 4 arg for [depth] (clear:day)"},
         100, 1500, 1, 2, 3, 5, 0.5f},
        {"depth 1, -2, 3, 4, 0.25\n", {}, 100, 1500, 1, -2, 3, 4, 0.25f},
        {"depth 1,2 3\n",
         {"Sky [harbour]: Expected 3 arg for [depth] (clear:day)",
          "Sky [harbour]: Expected 3 arg for [depth] (clear:day)",
          "Sky [harbour]: Expected 3 arg for [depth] (clear:day)"},
         100, 1500, 1, 2, 4, 5, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const KvSkyDataInstance sky = parse(std::string("[day]\n(clear)\n") + c.line);
        const SkyRecord& r = sky.record(SKY_DAY, SKY_CLEAR);
        EXPECT_EQ(messages(), c.reports);
        EXPECT_EQ(r.fogNear, c.fogNear);
        EXPECT_EQ(r.fogFar, c.fogFar);
        EXPECT_EQ(r.depthNearBase, c.depthNearBase);
        EXPECT_EQ(r.depthNearScale, c.depthNearScale);
        EXPECT_EQ(r.depthFarBase, c.depthFarBase);
        EXPECT_EQ(r.depthFarScale, c.depthFarScale);
        EXPECT_EQ(r.depthAmount, c.depthAmount);
        for (int32_t i = 0; i < log->recordCount(); ++i)
            EXPECT_EQ(log->record(i).kind, LOG_ERROR);
    }
}

// A number reader that follows the process locale would stop at the "." in 0.0125 once the decimal
// sign is a comma, and could take the comma of "12.5, 900.75" for a decimal sign. The same text is
// therefore parsed before and after the switch.
TEST_F(SkySourceTest, NumbersReadTheSameInADecimalCommaLocale)
{
    const std::string source = "[morning]\n(rain)\nskyfog 0.0125\ncloudsspeed 1.5e-2\nfogtime 12.5, 900.75\n";
    const KvSkyDataInstance inC = parse(source);
    // Declared before the switch, so it is already in place if the assertion below ends the test
    // early.
    test::NumericLocaleGuard guard;
    ASSERT_TRUE(test::useDecimalCommaLocale()) << test::NO_DECIMAL_COMMA_LOCALE;
    const KvSkyDataInstance inComma = parse(source);
    // Equality alone would also pass if both parses were wrong in the same way; the literals below
    // rule that out.
    EXPECT_EQ(inComma.records, inC.records);
    const SkyRecord& r = inComma.record(SKY_MORNING, SKY_RAIN);
    EXPECT_EQ(r.skyFog, 0.0125f);
    EXPECT_EQ(r.cloudsSpeed, 0.015f);
    EXPECT_EQ(r.fogNear, 12.5f);
    EXPECT_EQ(r.fogFar, 900.75f);
}

// Numbers beyond the range of a float give defined results: 1e999 and -1e999 become infinities of
// their sign, and 1e-999 becomes 0. The lone "-" has no digits and reads as 0, not as the default
// 1500. It is also the last character, with no line end after it, so the reader meets the end of
// the text there.
TEST_F(SkySourceTest, HugeAndMissingNumbersStayDefined)
{
    const KvSkyDataInstance sky = parse("[day]\n(clear)\nskyfog 1e999\ncloudsspeed -1e999\nfogtime 1e-999, -");
    const SkyRecord& r = sky.record(SKY_DAY, SKY_CLEAR);
    EXPECT_TRUE(std::isinf(r.skyFog) && r.skyFog > 0);
    EXPECT_TRUE(std::isinf(r.cloudsSpeed) && r.cloudsSpeed < 0);
    EXPECT_EQ(r.fogNear, 0.0f);
    EXPECT_EQ(r.fogFar, 0.0f);
}

} // namespace
} // namespace kv
