// The animations of the animation core: .ani4 files with their .events
// beside them, read whole when an animation's header is first needed (the
// data stage reads nothing more). Animation instances hold an animation's
// data alive through the entry's owner list.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceKinds.h"
#include "model/anim/KvAnimData.h"

#include <algorithm>
#include <string_view>

namespace kv {

class AnimationDataManager final : public KvResourceManager<KvAnimData, 4, 10> {
public:
    explicit AnimationDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_ANIMATION)) {}

    // The entry of an animation, created when missing. Names are cut to 127
    // characters (and at a NUL) before the search, so a long name finds the
    // entry its first 127 characters made.
    ResourceEntry* findOrCreate(std::string_view name, bool report = true)
    {
        return KvResourceManager::findOrCreate(storedName(name), report);
    }
    ResourceEntry* find(std::string_view name) const { return KvResourceManager::find(storedName(name)); }

    // The entry's animation, its header loaded when it is not yet; null when
    // it cannot be loaded.
    static const KvAnimData* loadedData(ResourceEntry& entry)
    {
        ResourceSlot& slot = entry.slot();
        if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
            return nullptr;
        return dataOf(entry);
    }

    // The holder list of an animation: the animation instances that keep its
    // data alive. Pushing follows the entry's rules.
    static bool pushHolder(ResourceEntry& entry, ResourceOwner& holder) { return entry.push(holder); }
    // Unlike other kinds, a holder marked pushed loses its mark even when it
    // is missing from the list, so a lost holder can be pushed again.
    static bool popHolder(ResourceEntry& entry, ResourceOwner& holder)
    {
        const bool wasPushed = holder.pushedIntoResource();
        const bool popped = entry.pop(holder);
        if (wasPushed)
            holder.ownerFlags &= ~ResourceOwner::OWNER_PUSHED;
        return popped;
    }

    static std::string_view storedName(std::string_view name)
    {
        return name.substr(0, std::min(name.find('\0'), ResourceSlot::MAX_NAME_LENGTH));
    }
};

} // namespace kv
