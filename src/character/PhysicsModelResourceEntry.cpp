#include "character/PhysicsModelResourceEntry.h"

#include "character/PhysicsModelData.h"
#include "core/object/GameObject.h"
#include "core/resource/ResourceEntry.h"

namespace kv {

PhysicsModelResourceEntry::PhysicsModelResourceEntry(ResourceEntry& entry) : entry_(&entry), name_(entry.name()) {}

PhysicsModelResourceEntry::~PhysicsModelResourceEntry()
{
    // An owner never outlives its place in the entry's list.
    if (entry_ && pushedIntoResource())
        (void)entry_->pop(*this);
}

const KvPhysicsModelData* PhysicsModelResourceEntry::data() const
{
    return entry_ ? static_cast<const KvPhysicsModelData*>(entry_->slot().data()) : nullptr;
}

bool PhysicsModelResourceEntry::invalid() const
{
    return !entry_ || entry_->slot().has(SLOT_UNAVAILABLE);
}

bool PhysicsModelResourceEntry::loadHeader()
{
    if (!entry_)
        return false;
    if (entry_->slot().has(SLOT_HEADER) && data())
        return true;
    return !invalid() && entry_->slot().loadHeader(nullptr) && data();
}

bool PhysicsModelResourceEntry::allocate()
{
    if (allocated())
        return true;
    return loadHeader() && entry_->slot().allocate();
}

bool PhysicsModelResourceEntry::allocated() const
{
    return entry_ && entry_->slot().has(SLOT_ALLOCATED);
}

int32_t PhysicsModelResourceEntry::actorCount() const
{
    const KvPhysicsModelData* description = data();
    return description ? static_cast<int32_t>(description->rigits.size()) : 0;
}

int32_t PhysicsModelResourceEntry::jointCount() const
{
    const KvPhysicsModelData* description = data();
    return description ? static_cast<int32_t>(description->joints.size()) : 0;
}

int32_t PhysicsModelResourceEntry::findActor(const std::string& name) const
{
    const KvPhysicsModelData* description = data();
    return description ? description->findActor(name) : -1;
}

bool PhysicsModelResourceEntry::addOwner(GameObject& owner)
{
    if (!entry_)
        return false;
    ownerName_ = owner.name();
    return entry_->push(*this);
}

void PhysicsModelResourceEntry::removeOwner(GameObject& owner)
{
    (void)owner;
    if (entry_ && pushedIntoResource())
        (void)entry_->pop(*this);
}

void PhysicsModelResourceEntry::unloadUnowned()
{
    if (entry_ && !entry_->hasOwners())
        entry_->slot().release();
}

} // namespace kv
