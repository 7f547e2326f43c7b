// A rules map (.adb): for each kind of control value, the rules that say
// which animation sequence plays for which values. A rule allows a set of
// values of every kind (bit v of a kind's mask allows value v) and carries
// the sequence: its flags and its items as the raw 184-byte records.
//
// The file has no magic: a byte count and the map's name, then per kind an
// int32 count of rules, each five u32 masks, u32 sequence flags, an int32
// item count and the items.
#pragma once

#include "core/resource/ResourceData.h"
#include "model/anim/AnimControlState.h"
#include "model/anim/AnimationSequenceItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class DataStream;
class ResourceSlot;

struct AnimControlRule {
    // A kind's mask that allows exactly the state's value scores this, one
    // that allows others too scores ALLOWS_MORE.
    static constexpr int32_t EXACT_SCORE = 10;
    static constexpr int32_t ALLOWS_MORE_SCORE = 1;

    uint32_t sequenceFlags = 0;
    std::vector<AnimationSequenceItem> items;
    std::array<uint32_t, AC_KIND_COUNT> masks {};

    // How well the rule fits the state: 5 to 50, or 0 when a kind's value is
    // not in its mask. A value outside its enumeration matches no rule.
    int32_t score(const AnimControlState& state) const;
};

class AnimCtrlRulesData final : public ResourceData {
public:
    static constexpr int32_t NAME_LIMIT = 127;
    // Bytes of a rule before its items: masks, sequence flags, item count.
    static constexpr int32_t RULE_HEAD_BYTES = 4 * AC_KIND_COUNT + 4 + 4;

    std::string name;
    std::array<std::vector<AnimControlRule>, AC_KIND_COUNT> rules;

    // The manager's header reader: a failed read logs "Failed read animation
    // rules [%s] data" with the slot's name and makes no map.
    [[nodiscard]] static int32_t create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<AnimCtrlRulesData>& out);
    // Replaces the lists with the stream's. Bytes read or negative: a name
    // above 127 bytes, a negative count or one larger than the bytes left is
    // refused (logged) before anything is allocated, and a failed read
    // leaves no rules.
    [[nodiscard]] int32_t read(DataStream& stream);
    void releaseHeader(const char* resource) override;
};

} // namespace kv
