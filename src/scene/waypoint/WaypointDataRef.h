// A scene's reference to its waypoint set: the manager's entry of the set
// and the scene it serves. Every operation first makes sure the set is
// loaded (read from its .wp on first use) and does nothing else when it
// cannot be.
//
// allocate and deallocate make and release the poses' live objects; push
// and pop register the reference with the entry and relink or unlink them.
#pragma once

#include "core/math/Vector3.h"
#include "core/resource/ResourceOwner.h"
#include "scene/pose/KvPoseKind.h"

#include <cstdint>

namespace kv {

class KvPose;
class ResourceEntry;
class WaypointDataInstance;

class WaypointDataRef final : public ResourceOwner {
public:
    // The value of flags() while the reference is pushed.
    static constexpr int32_t FLAG_PUSHED = 2;

    WaypointDataRef(ResourceEntry& entry, int32_t owner) : entry_(&entry), owner_(owner) {}

    [[nodiscard]] bool allocate();
    [[nodiscard]] bool deallocate();
    // Registers the reference, then relinks every pose; a second push is
    // refused by the entry and relinks nothing.
    [[nodiscard]] bool push();
    // Unregisters the reference, then unlinks every pose.
    [[nodiscard]] bool pop();

    // The set's lookups (WaypointDataInstance::find, findNearest); null
    // while the set cannot be loaded.
    KvPose* find(KvPoseKind kind, const char* name, bool report);
    KvPose* findNearest(const char* prefix, const Vector3& position);

    // The loaded set, loading it now when needed; null when it cannot be.
    WaypointDataInstance* data();

    ResourceEntry& entry() const { return *entry_; }
    int32_t owner() const { return owner_; }
    int32_t flags() const { return pushedIntoResource() ? FLAG_PUSHED : 0; }

    const char* resourceOwnerName() const override;

private:
    ResourceEntry* entry_;
    int32_t owner_;
};

} // namespace kv
