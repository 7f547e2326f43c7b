/*
 * Produces random words from a 624-word state that is renewed as a block and then handed out one
 * word at a time. Two separate generators stand behind the free functions, one for doubles and one
 * for integers, and each needs its own seeding call.
 */
#include "core/util/Random.h"

#include <cstddef>

namespace kv {
namespace {

constexpr size_t WORDS = RandomGenerator::STATE_WORDS;
constexpr size_t SHIFT_WORDS = 397;
constexpr uint32_t TWIST[2] = {0u, 0x9908B0DFu};
constexpr uint32_t UPPER_BIT = 0x80000000u;
constexpr uint32_t LOWER_BITS = 0x7FFFFFFFu;

// Never seeded explicitly, it seeds itself with 4357 on first use: the same
// sequence the engine always started with.
RandomGenerator& processGenerator()
{
    static RandomGenerator generator;
    return generator;
}

RandomGenerator& integerGenerator()
{
    static RandomGenerator generator;
    return generator;
}

} // namespace

void RandomGenerator::seed(uint32_t value)
{
    state_[0] = value;
    for (size_t i = 1; i < WORDS; ++i)
        state_[i] = 69069u * state_[i - 1];
    // Marks the block as used up, so the first draw after seeding renews it.
    index_ = STATE_WORDS;
}

void RandomGenerator::regenerate()
{
    for (size_t i = 0; i < WORDS; ++i) {
        const uint32_t y = (state_[i] & UPPER_BIT) | (state_[(i + 1) % WORDS] & LOWER_BITS);
        // Works in place and must go upwards: from i = 227 on, (i + 397) % 624 reaches words
        // already renewed in this pass, starting with word 0.
        state_[i] = state_[(i + SHIFT_WORDS) % WORDS] ^ (y >> 1) ^ TWIST[y & 1u];
    }
    index_ = 0;
}

uint32_t RandomGenerator::nextWord()
{
    if (index_ >= STATE_WORDS) {
        if (index_ > STATE_WORDS)
            seed(DEFAULT_SEED);
        regenerate();
    }
    uint32_t y = state_[static_cast<size_t>(index_++)];
    // Tempering changes only the copy in y; the state stays as regenerate left it.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

void seedRandom(uint32_t seed)
{
    processGenerator().seed(seed);
}

double randomUnit()
{
    return processGenerator().nextUnit();
}

double randomRange(double a, double b)
{
    // For a = 2 and b = 6, a unit of 0.25 gives 3.
    return a + randomUnit() * (b - a);
}

void seedRandomInt(uint32_t seed)
{
    integerGenerator().seed(seed);
}

int32_t randomInt()
{
    // The top 31 bits: never negative, so a remainder is a valid index.
    return static_cast<int32_t>(integerGenerator().nextWord() >> 1);
}

} // namespace kv
