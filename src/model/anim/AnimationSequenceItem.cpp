/*
 * Builds one sequence item from the parser's values: marks become flag bits, missing numbers get
 * their defaults, and the animation's header supplies the length and the loop flag.
 */
#include "model/anim/AnimationSequenceItem.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "model/anim/AnimationDataManager.h"

#include <algorithm>
#include <cstring>

namespace kv {

// The search stops at the end of the field, even when no terminator is there.
std::string_view AnimationSequenceItem::nameView() const
{
    return {name.data(), strnlen(name.data(), name.size())};
}

// Clears the whole field first, since items are saved as raw bytes and the tail of a longer old
// name would be saved too.
void AnimationSequenceItem::setName(std::string_view text)
{
    name.fill('\0');
    const size_t kept = std::min(text.size(), name.size() - 1);
    std::memcpy(name.data(), text.data(), kept);
}

bool AnimationSequenceItem::build(const ParsedSequenceItem& parsed, AnimationDataManager& animations)
{
    std::string_view animation = parsed.name;
    flags = 0;
    if (parsed.startFraction)
        flags |= ITEM_START_FRACTION;
    if (parsed.playPasses)
        flags |= ITEM_PLAY_PASSES;
    // Only one "-" is removed: "-walk" plays "walk" in reverse.
    if (!animation.empty() && animation.front() == '-') {
        flags |= ITEM_REVERSE;
        animation.remove_prefix(1);
    }
    if (parsed.teleport)
        flags |= ITEM_TELEPORT;
    start = parsed.start;
    if (start < 0.0) {
        flags |= ITEM_RANDOM_START;
        start = 0.0;
    }
    // A weight of 1 or more is not partial, so "&1[nod]" is an ordinary item.
    if (parsed.weight < 1.0)
        flags |= ITEM_PARTIAL_WEIGHT;
    setName(animation);
    blendPeriod = parsed.blendPeriod < 0.0 ? DEFAULT_BLEND_PERIOD : parsed.blendPeriod;
    playTime = parsed.playTime;
    speed = parsed.speed;
    weight = parsed.weight;
    // A reversed animation starts at its end.
    if ((flags & ITEM_REVERSE) != 0 && start == 0.0) {
        start = 1.0;
        flags |= ITEM_START_FRACTION;
    }
    if (!readLength(animations))
        return false;
    // A single frame has nothing to play or blend over.
    return length != 0.0;
}

// Needs the name set beforehand. The length counts the steps between frames: 26 frames give 25 *
// 0.04 = 1 second.
bool AnimationSequenceItem::readLength(AnimationDataManager& animations)
{
    const std::string_view animation = nameView();
    ResourceEntry* const entry = animation.empty() ? nullptr : animations.findOrCreate(animation, true);
    const KvAnimData* data = nullptr;
    if (entry && !entry->slot().has(SLOT_UNAVAILABLE)) {
        if (entry->slot().has(SLOT_HEADER) || entry->slot().loadHeader(nullptr))
            data = AnimationDataManager::dataOf(*entry);
    }
    if (!data)
        return logger().systemError("Animation stack compiler: Can't load animation [%s] data", name.data());
    // No frames at all counts as a single frame rather than a negative length.
    length = data->frameCount > 1 ? static_cast<double>(data->frameCount - 1) * FRAME_SECONDS : 0.0;
    // Replaces the loop bit instead of only adding it, so reading again cannot leave an old one
    // behind.
    flags = (flags & ~ITEM_LOOP) | (data->loops() ? ITEM_LOOP : 0u);
    return true;
}

} // namespace kv
