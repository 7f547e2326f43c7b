/*
 * Ties one resource slot to the owners that use it. push and pop keep two records in step, the
 * entry's list and the owner's OWNER_PUSHED flag: the flag changes only after the list has
 * changed, so a refused call leaves it as it was. Neither call loads or unloads the slot.
 */
#include "core/resource/ResourceEntry.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceInstanceList.h"

namespace kv {

ResourceEntry::ResourceEntry(ResourceContext& context, const ResourceTypeDescriptor& type,
                             ResourceSlot::Readers readers)
    : slot_(context, type, readers)
{
}

ResourceEntry::~ResourceEntry()
{
    releaseOwnerList(owners_, slot_.title(), slot_.name(), slot_.kind(), slot_.context().quietRelease());
    slot_.checkReleased();
}

bool ResourceEntry::push(ResourceOwner& owner)
{
    const char* const title = slot_.title();
    // The flag belongs to the owner, not to this entry, so an owner held by another entry is
    // refused as well.
    if (owner.pushedIntoResource())
        return logger().error("Can't push %s [%s] twice", title, owner.resourceOwnerName());
    if (slot_.has(SLOT_UNAVAILABLE) && !slot_.has(SLOT_SUBSTITUTE)) {
        logger().error("Can't push %s: resourse [%s] is invalid", title, slot_.name());
        return logger().error("Can't push %s instance to %s resource repository", title, slot_.kind());
    }
    // Searching the list also catches an owner that is listed here although its flag says
    // otherwise.
    if (owners_.indexOf(&owner) >= 0) {
        logger().error("Can't push %s [%s] to %s [%s]: Already registered", slot_.kind(), owner.resourceOwnerName(),
                       title, slot_.name());
        return logger().error("Can't push %s instance to %s resource repository", title, slot_.kind());
    }
    if (!owners_.append(&owner))
        return logger().error("Can't push %s instance to %s resource repository", title, slot_.kind());
    owner.ownerFlags |= ResourceOwner::OWNER_PUSHED;
    return true;
}

bool ResourceEntry::pop(ResourceOwner& owner)
{
    const char* const title = slot_.title();
    if (!owner.pushedIntoResource())
        return logger().error("Can't pop %s [%s]: push first", title, owner.resourceOwnerName());
    // An owner pushed into another entry passes the flag test but is not in this list; the removal
    // fails and its flag stays set. Order is not kept: popping A from A, B, C leaves C, B.
    if (!owners_.removeUnordered(owners_.indexOf(&owner))) {
        logger().error("Can't delete %s [%s] from %s references list [%s]", slot_.kind(), owner.resourceOwnerName(),
                       title, slot_.name());
        return logger().error("Can't pop %s instance from %s resources repository", title, slot_.kind());
    }
    owner.ownerFlags &= ~ResourceOwner::OWNER_PUSHED;
    return true;
}

void ResourceEntry::tellOwnersGone()
{
    // Empty places in the list are skipped.
    for (int32_t i = 0; i < owners_.count(); ++i)
        if (ResourceOwner* const owner = owners_[i])
            owner->resourceGone();
}

} // namespace kv
