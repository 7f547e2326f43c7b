// The writer of animation rules maps (.adb): the map's name, then per kind
// (stance, movement, direction, action, look) a count and the rules, each
// with its five masks, its sequence flags and its items as raw 184-byte
// records. Every count and the name length are fields of the image, so
// tests can write files a reader must refuse.
#pragma once

#include "model/anim/AnimControlState.h"
#include "model/anim/AnimationSequenceItem.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class DataStream;

struct AnimRuleImage {
    std::array<uint32_t, AC_KIND_COUNT> masks {};
    uint32_t sequenceFlags = 0;
    std::vector<AnimationSequenceItem> items;
    // The stored item count in place of the list's size.
    std::optional<int32_t> itemCount;
};

struct AnimRulesImage {
    std::string name;
    // The stored name length in place of the name's own; the name's bytes
    // are written whole whatever it says.
    std::optional<uint8_t> nameLength;
    std::array<std::vector<AnimRuleImage>, AC_KIND_COUNT> rules;
    std::array<std::optional<int32_t>, AC_KIND_COUNT> ruleCounts;
};

// Bytes written or negative.
int32_t writeAnimRulesFile(DataStream& stream, const AnimRulesImage& image);

// A mask allowing every value of the kind.
uint32_t allAnimControlValues(int32_t kind);

// An item as a sequence would hold it: the name (cut to 127), the length of
// one pass, the play time in passes, speed 1, full weight.
AnimationSequenceItem makeRuleItem(const std::string& name, double length, double blendPeriod, double playPasses);

} // namespace kv
