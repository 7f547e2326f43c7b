// The engine's pseudo-random sources: the unit source for sweep-timer
// phases, particle emission, idle animation choice, weather and wandering
// characters, and beside it an integer source for picking an entry of a list
// (a random character among its candidates). Each has its own state, so
// drawing integers never shifts the unit sequence.
//
// It is the Mersenne Twister MT19937 in its 1998 reference form (the state is
// seeded by the multiplier 69069), so a given seed replays the same sequence
// as that reference. Results are doubles in the closed interval [0, 1]. The
// process-wide functions serve the main thread only.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

class RandomGenerator {
public:
    static constexpr int32_t STATE_WORDS = 624;
    static constexpr uint32_t DEFAULT_SEED = 4357;
    // 1 / 4,294,967,295: the largest word maps to exactly 1.
    static constexpr double UNIT_SCALE = 2.3283064370807974e-10;

    void seed(uint32_t value);
    // The next tempered 32-bit output; seeds with DEFAULT_SEED when never seeded.
    uint32_t nextWord();
    double nextUnit() { return static_cast<double>(nextWord()) * UNIT_SCALE; }

private:
    void regenerate();

    std::array<uint32_t, STATE_WORDS> state_{};
    // STATE_WORDS: regenerate before the next output; one more: never seeded.
    int32_t index_ = STATE_WORDS + 1;
};

// Process-wide generator; its first output follows a seeding with 4357.
void seedRandom(uint32_t seed);
// Next output in [0, 1]; both bounds can occur.
double randomUnit();
// a + randomUnit() * (b - a): both bounds can occur; b below a is allowed.
double randomRange(double a, double b);

// The largest randomInt() result.
inline constexpr int32_t RANDOM_INT_MAX = 0x7FFFFFFF;
// Process-wide integer generator, a twister of its own; its first output
// follows a seeding with 4357.
void seedRandomInt(uint32_t seed);
// Next output in [0, RANDOM_INT_MAX], for `randomInt() % count` picks.
int32_t randomInt();

} // namespace kv
