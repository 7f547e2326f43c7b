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

    bool pushedIntoResource() const { return (ownerFlags & OWNER_PUSHED) != 0; }

    int32_t ownerFlags = 0;

protected:
    ResourceOwner() = default;
    ResourceOwner(const ResourceOwner&) = default;
    ResourceOwner& operator=(const ResourceOwner&) = default;
};

} // namespace kv
