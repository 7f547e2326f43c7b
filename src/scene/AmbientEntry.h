// One ambient sound a scene wants for the sound area its camera stands in:
// what the script variables of the area describe, one entry a sound. The
// text of an entry may name a channel ("voice:bells") and mark a sound to
// be played once ("#gull"); a start-delay range ("2;5", decimals with a
// point or a comma) also makes it a one-off, started after a random delay
// within the range.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class ScriptVariable;

struct AmbientEntry {
    static constexpr size_t MAX_NAME = 127;
    // The channel of an entry that names none: ambient.
    static constexpr int32_t DEFAULT_CHANNEL = 2;

    // The sound (alias) to play.
    std::string name;
    int32_t channel = DEFAULT_CHANNEL;
    bool once = false;
    // Not to be started now.
    bool skip = false;
    // Seconds before the sound starts: at least `startDelay`, at most
    // `startDelay` + `delaySpread` (drawn when the sound is made).
    float startDelay = 0.0f;
    float delaySpread = 0.0f;
    // The delay at `unit` (in [0, 1]) of the range.
    float delayAt(double unit) const { return static_cast<float>(startDelay + delaySpread * unit); }
    // The variable cell that described the entry; null for none.
    ScriptVariable* cell = nullptr;
};

// The entry of `text` (at most 127 characters kept), with its cell and its
// start-delay range (empty for none).
AmbientEntry parseAmbientEntry(const std::string& text, ScriptVariable* cell, const std::string& range);

// A number of a range with a point or a comma as its decimal mark, read in
// the C locale; 0 when the text holds none.
float ambientRangeNumber(const std::string& text);

} // namespace kv
