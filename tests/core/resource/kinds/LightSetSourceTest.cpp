// The light set source parser: where a value is found, how a number is
// collected, and what a source leaves at the values of a new record.
#include "core/resource/kinds/LightSetSource.h"
#include "support/NumericLocale.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace kv {
namespace {

using Colour = std::array<float, 3>;

// Parses short light set texts and compares the resulting records, mostly with exact float
// equality. Expected colours go through scaled(), which divides each number by 255, so 255 gives 1
// and 51 gives 0.2; the shadow's single numbers are not scaled. Whatever a text does not set is
// compared with a newly made LightSet, since the parser starts from those values. One test repeats
// a parse under a locale with a decimal comma to show that the result does not depend on it.
Colour scaled(float r, float g, float b)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f};
}

TEST(LightSetSource, ColoursAreThreeNumbersOnTheScaleOf255)
{
    // Every case is judged by the exterior's ambient alone, which is 0 in a new record, so a zero
    // result means the key was not taken. The refused number is not replaced: its failure value is
    // divided by 255 like any other. The last field is printed when a case fails.
    const struct {
        std::string source;
        Colour ambient;
        const char* shows;
    } cases[] = {
        {"exterior\nambient 255 128 0\n", scaled(255, 128, 0), "three plain numbers"},
        {"exterior\nambient = 128, 64 32\n", scaled(128, 64, 32), "a trailing comma is a decimal point of 128"},
        {"exterior\nambient 10,20,30 40 50\n", {STRING_TO_FLOAT_FAILURE / 255.0f, 40 / 255.0f, 50 / 255.0f},
         "two commas make one refused number; the next two follow"},
        {"exterior\nambient -5 1.5 2,5\n", scaled(5, 1.5f, 2.5f), "the sign is skipped; '.' and ',' are points"},
        {"EXTERIOR\nAmbient\t7 8 9\r\n", scaled(7, 8, 9), "the text is searched lower-cased; a tab is skipped"},
        {"exterior\nambient 1 2", scaled(1, 2, 0), "the text's end ends a number; none after it reads 0"},
        {"interior\nambient 1 2 3\n", {0.0f, 0.0f, 0.0f}, "another section's key keeps the exterior's value"},
        {"ambient 1 2 3\nexterior\n", {0.0f, 0.0f, 0.0f}, "a key before its section does not count"},
        {"exterior\nshadow\nambient 4 5 6\n", scaled(4, 5, 6), "a key counts in a later section"},
    };
    for (const auto& c : cases) {
        const LightSet set = parseLightSetSource(c.source, "harbour");
        EXPECT_EQ(set.exterior.ambient, c.ambient) << c.shows;
    }
}

TEST(LightSetSource, EveryFieldHasItsSectionAndKey)
{
    // Each of the twelve colours has its own number and both blocks use the same key names, so a
    // value taken from the wrong key or the wrong section shows up.
    const LightSet set = parseLightSetSource("Exterior\n global 1 1 1\n main 2 2 2\n ambient 3 3 3\n diffuse 4 4 4\n"
                                             " specular 5 5 5\n env 6 6 6\n"
                                             "Interior\n global 7 7 7\n main 8 8 8\n ambient 9 9 9\n diffuse 10 10 10\n"
                                             " specular 11 11 11\n env 12 12 12\n"
                                             "Shadow\n power 1.5\n density 12\n length 3,25\n soft 0.75\n"
                                             " color 51 102 255\n",
                                             "harbour");
    EXPECT_EQ(set.nameView(), "harbour");
    EXPECT_EQ(set.flags, 0u);
    const LightingBlock* const blocks[] = {&set.exterior, &set.interior};
    for (size_t b = 0; b < 2; ++b) {
        const float base = static_cast<float>(b * 6);
        // Must keep the order of the keys in the source, because the expected number comes from
        // the position: block 1, colour 2 is the interior's ambient, 6 + 2 + 1 = 9.
        const Colour* const colours[] = {&blocks[b]->global, &blocks[b]->main, &blocks[b]->ambient,
                                         &blocks[b]->diffuse, &blocks[b]->specular, &blocks[b]->env};
        for (size_t i = 0; i < 6; ++i) {
            const float v = base + static_cast<float>(i + 1);
            EXPECT_EQ(*colours[i], scaled(v, v, v)) << "block " << b << " colour " << i;
        }
    }
    EXPECT_EQ(set.shadowPower, 1.5f);
    EXPECT_EQ(set.shadowDensity, 12.0f);
    EXPECT_EQ(set.shadowLength, 3.25f);
    EXPECT_EQ(set.shadowSoft, 0.75f);
    // Of the shadow's fields only the colour is on the scale of 255, giving 0.2, 0.4 and 1.
    EXPECT_EQ(set.shadowColor, scaled(51, 102, 255));
}

TEST(LightSetSource, WhatTheSourceLacksKeepsTheValuesOfANewRecord)
{
    const LightSet fresh("dusk");
    // No text at all, sections without keys, and words that are neither: all must equal a new
    // record in every field.
    for (const char* source : {"", "exterior\ninterior\n", "nothing of use\n"}) {
        const LightSet set = parseLightSetSource(source, "dusk");
        EXPECT_EQ(set, fresh) << source;
    }
    const LightSet noShadow = parseLightSetSource("exterior\nambient 1 2 3\n", "dusk");
    // Written out as numbers because the comparison above would still pass if the defaults of a
    // new record changed.
    EXPECT_EQ(noShadow.shadowPower, 1.0f);
    EXPECT_EQ(noShadow.shadowDensity, 16.0f);
    EXPECT_EQ(noShadow.shadowLength, 2.0f);
    EXPECT_EQ(noShadow.shadowSoft, 0.0f);
    EXPECT_EQ(noShadow.shadowColor, (Colour {0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(noShadow.exterior.main, (Colour {1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(noShadow.interior.env, (Colour {1.0f, 1.0f, 1.0f}));
}

TEST(LightSetSource, NumbersReadTheSameInADecimalCommaLocale)
{
    const std::string source = "exterior\nambient = 128, 64 32\nshadow\npower 1.5\nlength 2,25\n";
    // Parsed before the locale changes, as the result to compare with.
    const LightSet inC = parseLightSetSource(source, "harbour");
    // Set up before the switch, so it is already in place if the assert below leaves the test
    // early.
    test::NumericLocaleGuard guard;
    ASSERT_TRUE(test::useDecimalCommaLocale()) << test::NO_DECIMAL_COMMA_LOCALE;
    const LightSet inComma = parseLightSetSource(source, "harbour");
    EXPECT_EQ(inComma, inC);
    // A conversion that followed the locale would stop at the point and read 1. The fixed numbers
    // also catch a fault shared by both parses, which comparing them with each other would miss.
    EXPECT_EQ(inComma.shadowPower, 1.5f);
    EXPECT_EQ(inComma.shadowLength, 2.25f);
}

TEST(LightSetSource, NamesAreCutTo127Characters)
{
    // A name that is too long is shortened here and not refused, and the record is still made.
    const LightSet set = parseLightSetSource("", std::string(200, 'n'));
    EXPECT_EQ(set.nameView(), std::string(127, 'n'));
}

} // namespace
} // namespace kv
