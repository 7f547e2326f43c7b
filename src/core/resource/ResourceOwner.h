// Anything that uses a shared resource (a model instance, a scene object)
// and is pushed into its resource entry while it does. An owner sits in one
// entry at a time; the pushed bit lives in the owner's own flag word, which
// the owner's class may use for its other state bits as well.
#pragma once

#include <cstdint>

namespace kv {

class ResourceOwner {
public:
    static constexpr int32_t OWNER_PUSHED = 0x2000;

    virtual ~ResourceOwner() = default;
    // The owner's name for messages.
    virtual const char* resourceOwnerName() const = 0;
    // The manager is deleting the entry while this owner still holds it
    // (a clear of the whole manager): the entry's data is still there during
    // the call and gone after it. The owner stays in the entry's list, so the
    // entry's lost-reference report names it, and must not use the entry
    // again; what points into the data has to be let go of here.
    virtual void resourceGone() {}

    bool pushedIntoResource() const { return (ownerFlags & OWNER_PUSHED) != 0; }

    int32_t ownerFlags = 0;

protected:
    ResourceOwner() = default;
    ResourceOwner(const ResourceOwner&) = default;
    ResourceOwner& operator=(const ResourceOwner&) = default;
};

} // namespace kv
