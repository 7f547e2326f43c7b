/*
 * Reads a rules map from a stream and rates its rules against a control state. create builds a map
 * and hands it over only after read succeeded; read checks each length and count before using it
 * and collects the rules in a local array, so a broken stream leaves the map without rules. score
 * is what the choice among a kind's rules rests on, and it needs all five masks to allow the
 * state.
 */
#include "model/anim/AnimCtrlRulesData.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceSlot.h"
#include "core/stream/FieldReader.h"

namespace kv {

int32_t AnimControlRule::score(const AnimControlState& state) const
{
    int32_t total = 0;
    for (int32_t kind = 0; kind < AC_KIND_COUNT; ++kind) {
        const int32_t value = state.value(kind);
        // A value outside its enumeration would shift by a negative or
        // too large amount: it names no bit, so no rule allows it.
        if (!animControlValueValid(kind, value))
            return 0;
        const uint32_t mask = masks[static_cast<size_t>(kind)];
        // Stance 1 is bit 0x2: a mask of 0x2 adds 10, a mask of 0x6 adds 1, and a mask of 0x4
        // rules the rule out. The longest enumeration has 19 values, so the shift stays below 32.
        const uint32_t bit = 1u << value;
        if ((mask & bit) == 0)
            return 0;
        total += mask == bit ? EXACT_SCORE : ALLOWS_MORE_SCORE;
    }
    return total;
}

int32_t AnimCtrlRulesData::create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<AnimCtrlRulesData>& out)
{
    auto made = std::make_unique<AnimCtrlRulesData>();
    const int32_t result = made->read(stream);
    if (result < 0) {
        // The copy gives the %s below a terminated string, which a string view does not promise.
        const std::string shown(slot.nameView());
        logger().error("Failed read animation rules [%s] data", shown.c_str());
        return result;
    }
    out = std::move(made);
    return result;
}

int32_t AnimCtrlRulesData::read(DataStream& stream)
{
    for (auto& list : rules)
        list.clear();
    name.clear();
    FieldReader in(stream, "animation rules");
    uint8_t length = 0;
    in(length);
    // The length byte can say up to 255 while the buffer holds 128, so this test must come before
    // the bytes are read. The zero-filled buffer keeps even a 127-byte name terminated.
    if (!in.failed() && length > NAME_LIMIT) {
        logger().error("Can't read animation rules: name of %d characters is longer than %d", length, NAME_LIMIT);
        return -1;
    }
    char text[NAME_LIMIT + 1] = {};
    in.bytes(text, length);
    std::array<std::vector<AnimControlRule>, AC_KIND_COUNT> read;
    for (auto& list : read) {
        int32_t count = 0;
        // A rule takes at least 28 bytes: 20 of masks, 4 of flags and 4 of item count. That least
        // size lets the count be held against the bytes left before the list is resized.
        in.count(count, RULE_HEAD_BYTES);
        if (in.failed())
            break;
        list.resize(static_cast<size_t>(count));
        for (AnimControlRule& rule : list) {
            for (uint32_t& mask : rule.masks)
                in(mask);
            in(rule.sequenceFlags);
            int32_t items = 0;
            in.count(items, AnimationSequenceItem::RECORD_BYTES);
            // This leaves only the loop over the rules; the same test after that loop leaves the
            // one over the kinds.
            if (in.failed())
                break;
            rule.items.resize(static_cast<size_t>(items));
            for (AnimationSequenceItem& item : rule.items) {
                in.bytes(&item, AnimationSequenceItem::RECORD_BYTES);
                // A stored name may fill its buffer: it ends before the last byte.
                item.name.back() = '\0';
            }
            if (in.failed())
                break;
        }
        if (in.failed())
            break;
    }
    if (in.failed())
        return in.result();
    // A name ends at its first zero, as in the name buffer.
    name.assign(text);
    // Reached only when the whole stream was read; until here the member lists stay empty.
    rules = std::move(read);
    return in.result();
}

void AnimCtrlRulesData::releaseHeader(const char* resource)
{
    (void)resource;
    // Only the rules are dropped; the map's name stays.
    for (auto& list : rules)
        list.clear();
}

} // namespace kv
