/*
 * Gives a scene access to a waypoint set that other references may share. Each operation fetches
 * the set through data(), which loads it when needed, and then walks the poses in index order. The
 * allocated flag lives in the set, not in the reference, so allocation is a state common to all
 * its references, while being pushed is tracked for each reference.
 */
#include "scene/waypoint/WaypointDataRef.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "scene/waypoint/WaypointDataInstance.h"

namespace kv {

const char* WaypointDataRef::resourceOwnerName() const
{
    return entry_->name();
}

WaypointDataInstance* WaypointDataRef::data()
{
    ResourceSlot& slot = entry_->slot();
    // A set whose file is missing or broken stays unavailable: loadHeader
    // refuses it at once, without a report.
    if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
        return nullptr;
    // The cast is unchecked: it relies on the entry being one of the waypoint manager's, whose
    // data is a WaypointDataInstance.
    return static_cast<WaypointDataInstance*>(slot.data());
}

bool WaypointDataRef::allocate()
{
    WaypointDataInstance* const set = data();
    if (!set)
        return logger().error("Waypoints initialize: Can't load WP [%s] data", entry_->name());
    // Another reference to the same set may have allocated it; a second pass would ask poses for
    // live objects they already have.
    if (set->allocated)
        return logger().error("Can't allocate waypoints data: Already allocated");
    // A failing pose does not stop the loop, so one call reports every pose that cannot be made.
    bool every = true;
    for (int32_t i = 0; i < set->count(); ++i) {
        KvPose& pose = set->at(i);
        if (!pose.createInstance(0)) {
            logger().error("Can't initialize waypoint %s", pose.name().c_str());
            every = false;
        }
    }
    if (!every)
        return logger().error("Waypoints initialize: Can't load WP [%s] data", entry_->name());
    set->allocated = true;
    return true;
}

bool WaypointDataRef::deallocate()
{
    WaypointDataInstance* const set = data();
    if (!set || !set->allocated)
        return logger().error("Can't deallocate waypoints data: Allocate first");
    set->allocated = false;
    for (int32_t i = 0; i < set->count(); ++i)
        set->at(i).releaseInstance();
    return true;
}

bool WaypointDataRef::push()
{
    // The entry refuses a second push with "Can't push %s [%s] twice"; the
    // poses are not relinked again.
    if (!entry_->push(*this))
        return false;
    WaypointDataInstance* const set = data();
    if (!set)
        return logger().error("Waypoints PUSH: Can't load WP [%s] data", entry_->name());
    bool every = true;
    // The call stands left of && on purpose: with `every` first, one failing pose would keep all
    // later ones from being linked.
    for (int32_t i = 0; i < set->count(); ++i)
        every = set->at(i).push() && every;
    if (!every)
        return logger().error("Waypoints PUSH: Can't load WP [%s] data", entry_->name());
    return true;
}

bool WaypointDataRef::pop()
{
    // The entry's answer is kept for the return value, but the poses are unlinked even when it is
    // false; their own results do not change it.
    const bool popped = entry_->pop(*this);
    WaypointDataInstance* const set = data();
    if (!set)
        return logger().error("Waypoints POP: Can't load WP [%s] data", entry_->name());
    for (int32_t i = 0; i < set->count(); ++i)
        (void)set->at(i).pop();
    return popped;
}

KvPose* WaypointDataRef::find(KvPoseKind kind, const char* name, bool report)
{
    WaypointDataInstance* const set = data();
    return set ? set->find(kind, name, report) : nullptr;
}

KvPose* WaypointDataRef::findNearest(const char* prefix, const Vector3& position)
{
    WaypointDataInstance* const set = data();
    return set ? set->findNearest(prefix, position) : nullptr;
}

} // namespace kv
