/*
 * Answers a physics model's questions about its description by passing them to the manager's entry
 * of the same name. entry() finds that entry anew on each call and data() reads the description
 * from its slot; the loading, counting and ownership methods build on these two. Loading goes
 * header first, then allocation, and ownership is the entry's push and pop of this object.
 */
#include "character/PhysicsModelResourceEntry.h"

#include "character/PhysicsModelData.h"
#include "core/object/GameObject.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceManagerCore.h"

namespace kv {

PhysicsModelResourceEntry::PhysicsModelResourceEntry(ResourceManagerCore& manager, const std::string& name)
    : manager_(manager), name_(name)
{
}

PhysicsModelResourceEntry::~PhysicsModelResourceEntry()
{
    // An owner never outlives its place in the entry's list.
    ResourceEntry* held = entry();
    if (held && pushedIntoResource())
        (void)held->pop(*this);
}

ResourceEntry* PhysicsModelResourceEntry::entry() const
{
    return manager_.find(name_);
}

const KvPhysicsModelData* PhysicsModelResourceEntry::data() const
{
    // Null both when the manager has no such entry and when its slot holds no data, so callers
    // need only one check.
    ResourceEntry* held = entry();
    return held ? static_cast<const KvPhysicsModelData*>(held->slot().data()) : nullptr;
}

bool PhysicsModelResourceEntry::invalid() const
{
    const ResourceEntry* held = entry();
    return !held || held->slot().has(SLOT_UNAVAILABLE);
}

bool PhysicsModelResourceEntry::loadHeader()
{
    ResourceEntry* held = entry();
    if (!held)
        return false;
    // The flag alone is not enough: a slot marked as loaded but without data goes on to the load
    // below.
    if (held->slot().has(SLOT_HEADER) && data())
        return true;
    return !invalid() && held->slot().loadHeader(nullptr) && data();
}

bool PhysicsModelResourceEntry::allocate()
{
    if (allocated())
        return true;
    // loadHeader() has already found the entry when it returns true, hence no null check here.
    return loadHeader() && entry()->slot().allocate();
}

bool PhysicsModelResourceEntry::allocated() const
{
    const ResourceEntry* held = entry();
    return held && held->slot().has(SLOT_ALLOCATED);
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
    ResourceEntry* held = entry();
    if (!held)
        return false;
    // Set before push(), so resourceOwnerName() already gives the new owner while the entry takes
    // this object in.
    ownerName_ = owner.name();
    return held->push(*this);
}

void PhysicsModelResourceEntry::removeOwner(GameObject& owner)
{
    (void)owner;
    ResourceEntry* held = entry();
    if (held && pushedIntoResource())
        (void)held->pop(*this);
}

void PhysicsModelResourceEntry::unloadUnowned()
{
    ResourceEntry* held = entry();
    if (held && !held->hasOwners())
        held->slot().release();
}

} // namespace kv
