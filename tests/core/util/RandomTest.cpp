/*
 * Checks the twister against std::mt19937, and the shared sequences against separate generators
 * given the same seed. seedRandom governs randomUnit and randomRange, seedRandomInt governs
 * randomInt. That state outlives a test, so each test that draws from a shared sequence seeds it
 * first.
 */
#include "core/util/Random.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

namespace kv {
namespace {

// An independent twister: the standard library's MT19937 loaded with the
// state the 1998 seeding (multiplier 69069) produces. Loading a state makes it
// twist before its first output, exactly as a fresh seeding does.
std::mt19937 referenceTwister(uint32_t seed)
{
    // Each state word is the previous one times 69069, wrapped to 32 bits by the unsigned type.
    // Seed 1 gives 1, 69069, 475559465 and so on.
    std::stringstream state;
    uint32_t word = seed;
    for (int i = 0; i < RandomGenerator::STATE_WORDS; ++i) {
        state << word << ' ';
        word *= 69069u;
    }
    std::mt19937 twister;
    state >> twister;
    return twister;
}

TEST(Random, FirstOutputsAfterSeeding4357MatchThe1998Reference)
{
    seedRandom(4357);
    const uint32_t expected[] = {3510405877u, 4290933890u, 2191955339u};
    for (const uint32_t word : expected) {
        const double value = randomUnit();
        // A division may differ from the generator's multiplication in the last bits, so it is
        // compared within a small tolerance. The product with UNIT_SCALE has to match exactly.
        EXPECT_DOUBLE_EQ(value, static_cast<double>(word) / 4294967295.0);
        EXPECT_EQ(value, static_cast<double>(word) * RandomGenerator::UNIT_SCALE);
    }
}

TEST(Random, AFreshGeneratorSeedsItselfWith4357)
{
    RandomGenerator unseeded;
    RandomGenerator seeded;
    seeded.seed(4357);
    EXPECT_EQ(unseeded.nextWord(), 3510405877u);
    EXPECT_EQ(seeded.nextWord(), 3510405877u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(unseeded.nextWord(), seeded.nextWord()) << "output " << i + 2;
}

TEST(Random, LongSequencesMatchTheReferenceAcrossRegenerations)
{
    // Output 625 is the first after the state is regenerated a second time.
    struct Case {
        uint32_t seed;
        const char* what;
    };
    const Case cases[] = {
        {4357u, "default seed"},
        {1u, "smallest seed"},
        {0xFFFFFFFFu, "all bits set"},
        {0u, "zero seed: the state stays zero and every output is 0"},
    };
    for (const Case& c : cases) {
        RandomGenerator generator;
        generator.seed(c.seed);
        std::mt19937 reference = referenceTwister(c.seed);
        for (int i = 1; i <= 3 * RandomGenerator::STATE_WORDS + 5; ++i)
            ASSERT_EQ(generator.nextWord(), reference()) << c.what << ", output " << i;
    }
}

TEST(Random, SeedingRestartsTheSequence)
{
    seedRandom(99);
    const double first = randomUnit();
    // 700 draws go past one block of 624 words, so seeding again must reset both the state and the
    // place in it.
    for (int i = 0; i < 700; ++i)
        randomUnit();
    seedRandom(99);
    EXPECT_EQ(randomUnit(), first);
}

TEST(Random, UnitAndRangeStayWithinTheirClosedBounds)
{
    // The largest word must scale to exactly 1, since a scale rounded upwards would push outputs
    // over the bound.
    EXPECT_EQ(0xFFFFFFFFu * RandomGenerator::UNIT_SCALE, 1.0);
    seedRandom(4357);
    for (int i = 0; i < 2000; ++i) {
        const double unit = randomUnit();
        ASSERT_GE(unit, 0.0);
        ASSERT_LE(unit, 1.0);
        EXPECT_EQ(randomRange(2.0, 2.0), 2.0);
        // Reversed bounds are allowed: 5 + unit * -8 runs from 5 down to -3.
        const double reversed = randomRange(5.0, -3.0);
        ASSERT_GE(reversed, -3.0);
        ASSERT_LE(reversed, 5.0);
    }
}

TEST(Random, RangeScalesTheUnitOutput)
{
    RandomGenerator reference;
    reference.seed(7);
    seedRandom(7);
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(randomRange(-4.0, 6.0), -4.0 + reference.nextUnit() * 10.0);
}

TEST(RandomInt, SeededLikeTheTwisterAndNeverNegative)
{
    RandomGenerator reference;
    reference.seed(4357);
    seedRandomInt(4357);
    for (int i = 0; i < 2000; ++i) {
        const int32_t value = randomInt();
        ASSERT_GE(value, 0);
        // The lowest bit is dropped, so the value fits a non-negative int32_t: 3510405877 becomes
        // 1755202938.
        ASSERT_EQ(static_cast<uint32_t>(value), reference.nextWord() >> 1) << "output " << i + 1;
    }
}

TEST(RandomInt, DrawingIntegersLeavesTheUnitSequenceAlone)
{
    RandomGenerator reference;
    reference.seed(11);
    seedRandom(11);
    // Both sequences get the same seed on purpose. If they shared one state, the two integer draws
    // would put the unit output out of step in the first round.
    seedRandomInt(11);
    for (int i = 0; i < 50; ++i) {
        (void)randomInt();
        (void)randomInt();
        ASSERT_EQ(randomUnit(), reference.nextUnit()) << "output " << i + 1;
    }
}

TEST(RandomInt, RemaindersSpreadEvenlyOverSmallCounts)
{
    seedRandomInt(2024);
    constexpr int DRAWS = 12000;
    // For a count of 7 each remainder is expected 1714 times, give or take 171. The fixed seed
    // makes the hits the same on every run.
    for (const int32_t count : {2, 3, 5, 7}) {
        std::vector<int> hits(static_cast<size_t>(count), 0);
        for (int i = 0; i < DRAWS; ++i)
            ++hits[static_cast<size_t>(randomInt() % count)];
        for (int32_t k = 0; k < count; ++k)
            EXPECT_NEAR(hits[static_cast<size_t>(k)], DRAWS / count, DRAWS / count / 10)
                << "count " << count << ", remainder " << k;
    }
}

} // namespace
} // namespace kv
