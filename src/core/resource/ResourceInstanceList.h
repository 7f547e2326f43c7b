// Releasing the lists a resource entry keeps of the objects that use it. An
// entry that goes away while objects still hold it reports them, so a lost
// reference shows in the log instead of as a dangling pointer later.
#pragma once

#include "core/container/DynArray.h"
#include "core/log/Logger.h"
#include "core/resource/ResourceOwner.h"

namespace kv {

// Reports the owners still in the list (unless quiet): a header line naming
// the entry, then " [index]->name" per owner ("NULL" for an empty place).
// Frees the list.
void releaseOwnerList(DynArray<ResourceOwner*>& owners, const char* title, const char* name, const char* kind,
                      bool quiet);

// Frees an instance array, reporting how many instances it still held
// (unless quiet).
template <typename T>
void releaseInstanceArray(DynArray<T>& instances, bool quiet)
{
    if (!instances.empty() && !quiet)
        logger().resourceError("Found %i unreferenced instanced. Require release", instances.count());
    instances.release();
}

} // namespace kv
