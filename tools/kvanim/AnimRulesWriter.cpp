/*
 * Writes an animation rules image to a stream, kind by kind with a count before each list, and
 * provides the full masks and default items that the text parser starts from.
 */
#include "kvanim/AnimRulesWriter.h"

#include "core/stream/FieldWriter.h"

namespace kv {

int32_t writeAnimRulesFile(DataStream& stream, const AnimRulesImage& image)
{
    FieldWriter out(stream);
    // Without an override the length byte and the bytes written agree, both cut at 255: a 300-byte
    // name stores 255 and its first 255 bytes.
    const uint8_t length = image.nameLength.value_or(static_cast<uint8_t>(image.name.size() > 255 ? 255 : image.name.size()));
    out(length);
    out.bytes(image.name.data(), static_cast<int32_t>(image.nameLength ? image.name.size() : length));
    for (size_t kind = 0; kind < image.rules.size(); ++kind) {
        const std::vector<AnimRuleImage>& rules = image.rules[kind];
        out(image.ruleCounts[kind].value_or(static_cast<int32_t>(rules.size())));
        for (const AnimRuleImage& rule : rules) {
            for (const uint32_t mask : rule.masks)
                out(mask);
            out(rule.sequenceFlags);
            out(rule.itemCount.value_or(static_cast<int32_t>(rule.items.size())));
            // Items go out as raw memory, so their layout in AnimationSequenceItem is the file
            // format.
            for (const AnimationSequenceItem& item : rule.items)
                out.bytes(&item, AnimationSequenceItem::RECORD_BYTES);
        }
    }
    return out.result();
}

uint32_t allAnimControlValues(int32_t kind)
{
    const int32_t count = animControlValueCount(kind);
    // Shifting a 32-bit value by 32 is undefined, hence the separate case; five values give (1 <<
    // 5) - 1 = 31.
    return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1u;
}

AnimationSequenceItem makeRuleItem(const std::string& name, double length, double blendPeriod, double playPasses)
{
    AnimationSequenceItem item;
    item.setName(name);
    item.flags = AnimationSequenceItem::ITEM_PLAY_PASSES;
    item.length = length;
    item.blendPeriod = blendPeriod;
    item.playTime = playPasses;
    item.speed = 1.0;
    item.weight = 1.0;
    return item;
}

} // namespace kv
