// One item of an animation sequence: which animation to play and how (its
// cross-fade, start, playing time, speed and mixing weight), with the length
// of one pass read from the animation's data. Saved games hold items as raw
// 184-byte records, so the layout is fixed and every byte, the padding
// included, starts at zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kv {

class AnimationDataManager;

// The values the sequence parser read for one item, before the item is built.
struct ParsedSequenceItem {
    std::string_view name;       // as written: a leading "-" means reverse
    double blendPeriod = -1.0;   // negative: the default period
    double start = 0.0;          // negative: a random start
    bool startFraction = false;  // the start had the "x" prefix
    double playTime = 1.0;
    bool playPasses = true;      // the play time counts passes ("x" prefix)
    double speed = 1.0;
    double weight = 1.0;         // below 1: a partial weight mixed into the item before
    bool teleport = false;
};

struct AnimationSequenceItem {
    static constexpr int32_t NAME_BYTES = 128;
    static constexpr int32_t RECORD_BYTES = 184;
    // Seconds of one frame: animations run at 25 frames per second.
    static constexpr double FRAME_SECONDS = 0.04;
    static constexpr double DEFAULT_BLEND_PERIOD = 1.0;

    // flags
    static constexpr uint32_t ITEM_START_FRACTION = 0x1;   // start is a fraction of the length
    static constexpr uint32_t ITEM_PLAY_PASSES = 0x2;      // play time is a multiple of the length
    static constexpr uint32_t ITEM_REVERSE = 0x4;
    static constexpr uint32_t ITEM_LOOP = 0x8;             // from the animation data
    static constexpr uint32_t ITEM_RANDOM_START = 0x10;
    static constexpr uint32_t ITEM_PARTIAL_WEIGHT = 0x20;
    static constexpr uint32_t ITEM_TELEPORT = 0x40;        // teleport at start

    uint32_t flags = 0;
    std::array<char, NAME_BYTES> name {};   // zero-terminated, at most 127 characters
    uint32_t padding = 0;                   // written as it lies
    double length = 0.0;                    // seconds of one pass
    double blendPeriod = 0.0;               // cross-fade seconds
    double start = 0.0;                     // seconds, or a fraction with ITEM_START_FRACTION
    double playTime = 0.0;                  // seconds, or passes with ITEM_PLAY_PASSES
    double speed = 0.0;                     // above 0
    double weight = 0.0;

    std::string_view nameView() const;
    // Sets the name, cut to 127 characters.
    void setName(std::string_view text);

    // Fills the item from the parser's values and reads the animation's
    // length; false when the animation cannot be played (logged, except for
    // an animation of a single frame).
    bool build(const ParsedSequenceItem& parsed, AnimationDataManager& animations);
    // The length of one pass and the loop flag from the animation's header,
    // loaded through the manager when needed. False, logged, when the
    // animation is unavailable; an animation of one frame gives length 0.
    bool readLength(AnimationDataManager& animations);
};

static_assert(sizeof(AnimationSequenceItem) == AnimationSequenceItem::RECORD_BYTES);
static_assert(std::is_standard_layout_v<AnimationSequenceItem> && std::is_trivially_copyable_v<AnimationSequenceItem>);
static_assert(offsetof(AnimationSequenceItem, name) == 4 && offsetof(AnimationSequenceItem, padding) == 132 &&
              offsetof(AnimationSequenceItem, length) == 136 && offsetof(AnimationSequenceItem, blendPeriod) == 144 &&
              offsetof(AnimationSequenceItem, start) == 152 && offsetof(AnimationSequenceItem, playTime) == 160 &&
              offsetof(AnimationSequenceItem, speed) == 168 && offsetof(AnimationSequenceItem, weight) == 176);

} // namespace kv
