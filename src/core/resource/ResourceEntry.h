// One named resource of a manager: its slot and the owners that use it, in
// the order they were pushed. An entry without owners stays in its manager
// until the sweep or a release pass unloads it; entries are only deleted when
// the manager is cleared.
//
// Kinds that draw their resources add their own steps around push and pop
// (registering the owner for drawing); the rules and messages here are common
// to every kind.
#pragma once

#include "core/container/DynArray.h"
#include "core/resource/ResourceOwner.h"
#include "core/resource/ResourceSlot.h"

namespace kv {

class ResourceEntry {
public:
    ResourceEntry(ResourceContext& context, const ResourceTypeDescriptor& type, ResourceSlot::Readers readers);
    // Reports owners that still hold the entry and what is still loaded.
    ~ResourceEntry();
    ResourceEntry(const ResourceEntry&) = delete;
    ResourceEntry& operator=(const ResourceEntry&) = delete;

    ResourceSlot& slot() { return slot_; }
    const ResourceSlot& slot() const { return slot_; }
    const char* name() const { return slot_.name(); }
    const DynArray<ResourceOwner*>& owners() const { return owners_; }
    bool hasOwners() const { return !owners_.empty(); }

    // Attaches an owner that is in no entry yet. Refused for an unavailable
    // resource unless its owner made substitute data.
    bool push(ResourceOwner& owner);
    // Detaches a pushed owner; the last owner takes its place in the list.
    bool pop(ResourceOwner& owner);
    // Tells every owner still in the list that the entry and its data go
    // (ResourceOwner::resourceGone); the list itself stays for the report.
    void tellOwnersGone();

private:
    DynArray<ResourceOwner*> owners_;
    ResourceSlot slot_;
};

} // namespace kv
