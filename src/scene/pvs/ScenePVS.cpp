/*
 * Keeps the registry that links objects to visibility areas by slot index. Registering an object
 * appends a slot, writes its index into the area and portal entries that bear its name, and tests
 * its part volumes against the area boxes. Later updates repeat that test and, when a camera is
 * given, turn the area lists into visible flags that partVisible() reads. The index stored in the
 * object is checked against the slot's own object before these lookups use it, and unregistering
 * empties the slot without moving the others.
 */
#include "scene/pvs/ScenePVS.h"

#include "core/log/Logger.h"
#include "scene/pvs/PVSData.h"

#include <algorithm>

namespace kv {
namespace {

bool pvsNamesObject(const PVSNamedObject& named, const std::string& name) { return named.nameView() == name; }

bool listsIndex(const std::vector<PVSNamedObject>& list, int32_t index)
{
    return std::any_of(list.begin(), list.end(), [&](const PVSNamedObject& named) { return named.index == index; });
}

void setFirstNamed(std::vector<PVSNamedObject>& list, const std::string& name, int32_t index)
{
    // Only the first entry with this name takes the index; a later duplicate in the same list
    // keeps what it had.
    for (PVSNamedObject& named : list)
        if (pvsNamesObject(named, name)) {
            named.index = index;
            return;
        }
}

void clearFirstIndexed(std::vector<PVSNamedObject>& list, int32_t index)
{
    for (PVSNamedObject& named : list)
        if (named.index == index) {
            named.index = -1;
            return;
        }
}

bool registrableKind(const VisibilityClient& object)
{
    const VisibilityKind kind = object.visibilityKind();
    // Gates both registerObject and unregisterObject, so another kind is logged and turned away in
    // either call before any slot changes.
    if (kind == VisibilityKind::MODEL || kind == VisibilityKind::PARTICLE)
        return true;
    logger().error("Invalid object type for PVS: [%s(%s)]", object.visibilityTypeName(),
                   object.visibilityName().c_str());
    return false;
}

} // namespace

void PVSRegistration::updateVisibility(const PVSData& pvs)
{
    const auto current = [&](int32_t area) { return pvs.isCurrentArea(area); };
    // Order decides here: a current hiding area beats a current showing area, and both override
    // the per-part test for the whole object.
    if (std::any_of(hidingAreas.begin(), hidingAreas.end(), current)) {
        for (PVSPartEntry& part : parts)
            part.visible = 0;
        return;
    }
    if (std::any_of(showingAreas.begin(), showingAreas.end(), current)) {
        for (PVSPartEntry& part : parts)
            part.visible = 1;
        return;
    }
    for (PVSPartEntry& part : parts) {
        // A part that touches no area counts as standing outside, so it is drawn only when the
        // camera data has outside set. Otherwise one visible area is enough: a part in areas 2 and
        // 5 is drawn if either is seen.
        if (part.areas.empty())
            part.visible = pvs.outside != 0 ? 1 : 0;
        else
            part.visible = std::any_of(part.areas.begin(), part.areas.end(),
                                       [&](int32_t area) { return pvs.areaVisible(area); })
                               ? 1
                               : 0;
    }
}

VisibilityClient* ScenePVS::objectOf(const PVSRegistration& registration) const
{
    // The resolver is asked again on each call and its answer is not stored, so a registration
    // from a save has no object as long as the link resolves to nothing.
    if (registration.object != nullptr)
        return registration.object;
    return resolver_ ? resolver_(registration.link) : nullptr;
}

bool ScenePVS::registerObject(VisibilityClient& object)
{
    // Comparing through objectOf also catches a saved registration whose link resolves to this
    // object, not just one registered directly.
    for (const auto& slot : registrations_)
        if (slot && objectOf(*slot) == &object) {
            logger().error("Can't register object [%s] in PVS: already exist", object.visibilityName().c_str());
            return false;
        }
    if (!registrableKind(object))
        return false;
    // The saved registry writes an empty slot as link 0: an object without
    // a link would be read back as one.
    if (object.visibilityLink() == 0) {
        logger().error("Can't register object [%s] in PVS: it has no link", object.visibilityName().c_str());
        return false;
    }
    // Slots are appended and empty ones are not refilled: with three slots, one of them empty, the
    // new object gets index 3. An index therefore never passes to another object through
    // registration.
    const int32_t index = static_cast<int32_t>(registrations_.size());
    object.setVisibilityIndex(index);

    auto registration = std::make_unique<PVSRegistration>();
    registration->link = object.visibilityLink();
    registration->object = &object;
    // A negative part count is treated as zero. New parts start with visible 0 and stay hidden
    // until updateVisibility runs, which registration does not do.
    registration->parts.resize(static_cast<size_t>(std::max(0, object.visibilityPartCount())));
    const std::string& name = object.visibilityName();
    // Names are matched once, at registration; afterwards the lists are searched by index.
    // hidingAreas is gathered here so that updateVisibility need not look at any names.
    for (size_t i = 0; i < areas_.size(); ++i) {
        ScenePVSArea& area = areas_[i];
        if (std::any_of(area.hidingObjects.begin(), area.hidingObjects.end(),
                        [&](const PVSNamedObject& named) { return pvsNamesObject(named, name); }))
            registration->hidingAreas.push_back(static_cast<int32_t>(i));
        setFirstNamed(area.excludedObjects, name, index);
        setFirstNamed(area.hidingObjects, name, index);
    }
    for (ScenePVSPortal& portal : portals_)
        if (pvsNamesObject(portal.attachedObject, name))
            portal.attachedObject.index = index;
    registrations_.push_back(std::move(registration));
    // Must follow the loop above, because updateMembership finds the areas to skip by this index
    // in their excludedObjects.
    updateMembership(index, *registrations_.back());
    return true;
}

bool ScenePVS::rebind(VisibilityClient& object)
{
    const int32_t link = object.visibilityLink();
    for (size_t i = 0; i < registrations_.size(); ++i) {
        PVSRegistration* slot = registrations_[i].get();
        // A slot that already has its object is passed over, so a second object with the same link
        // takes the next free match. Membership and visible flags stay as they were saved.
        if (slot == nullptr || slot->link != link || slot->object != nullptr)
            continue;
        slot->object = &object;
        object.setVisibilityIndex(static_cast<int32_t>(i));
        return true;
    }
    return false;
}

int32_t ScenePVS::checkedIndex(const VisibilityClient& object, int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(registrations_.size()))
        return -1;
    // The range test alone is not enough, since the slot may be empty or belong to another object;
    // the address comparison settles it.
    const auto& slot = registrations_[static_cast<size_t>(index)];
    return slot && objectOf(*slot) == &object ? index : -1;
}

void ScenePVS::unregisterObject(VisibilityClient& object)
{
    if (!registrableKind(object))
        return;
    const int32_t stored = object.visibilityIndex();
    // Cleared before the check, so the object ends up with -1 even when its stored index turns out
    // not to be its own.
    object.setVisibilityIndex(-1);
    if (stored < 0)
        return;
    // A stale or foreign index must not release another object's slot.
    const int32_t index = checkedIndex(object, stored);
    if (index < 0) {
        logger().error("Can't unregister object [%s] from PVS: index %d is not its registration",
                       object.visibilityName().c_str(), stored);
        return;
    }
    // The index is removed from areas and portals before the slot empties; a portal left without
    // an index then counts as open in portalOpen.
    for (ScenePVSArea& area : areas_) {
        clearFirstIndexed(area.excludedObjects, index);
        clearFirstIndexed(area.hidingObjects, index);
    }
    for (ScenePVSPortal& portal : portals_)
        if (portal.attachedObject.index == index)
            portal.attachedObject.index = -1;
    // The slot is emptied and not erased, because erasing would shift each later index held by
    // objects, areas and portals.
    registrations_[static_cast<size_t>(index)].reset();
}

bool ScenePVS::membership(PVSRegistration& registration, VisibilityClient& object, int32_t area) const
{
    const VisibilityKind kind = object.visibilityKind();
    if (kind != VisibilityKind::MODEL && kind != VisibilityKind::PARTICLE) {
        logger().error("Can't update PVS areas for object [%s(%s)]", object.visibilityTypeName(),
                       object.visibilityName().c_str());
        return false;
    }
    const ScenePVSArea& target = areas_[static_cast<size_t>(area)];
    // The object may report a different part count than it did at registration; the smaller number
    // keeps both the entry list and the object's parts in range.
    const int32_t partCount = std::min(object.visibilityPartCount(), static_cast<int32_t>(registration.parts.size()));
    for (int32_t p = 0; p < partCount; ++p) {
        std::vector<int32_t>& list = registration.parts[static_cast<size_t>(p)].areas;
        const Intersection* volume = object.visibilityPartVolume(p);
        // A null volume counts as outside, so the part also leaves an area it was listed in
        // before.
        const bool inside =
            volume != nullptr && std::any_of(target.boxes.begin(), target.boxes.end(),
                                             [&](const IntersectionOBBox& box) { return volume->intersects(box); });
        // The list holds an area at most once, and leaving one moves the last entry into its
        // place. Order is not kept: [4, 7, 9] without 4 becomes [9, 7], and firstArea then answers
        // 9.
        const auto at = std::find(list.begin(), list.end(), area);
        if (inside && at == list.end()) {
            list.push_back(area);
        } else if (!inside && at != list.end()) {
            *at = list.back();
            list.pop_back();
        }
    }
    return true;
}

void ScenePVS::updateMembership(int32_t index, PVSRegistration& registration)
{
    VisibilityClient* object = objectOf(registration);
    if (object == nullptr)
        return;
    for (size_t i = 0; i < areas_.size(); ++i) {
        if (listsIndex(areas_[i].excludedObjects, index))
            continue;
        // membership fails only for an unsuitable kind, which would fail for the other areas too;
        // stopping here logs the error once.
        if (!membership(registration, *object, static_cast<int32_t>(i)))
            return;
    }
}

void ScenePVS::updateObjectAt(int32_t index, const PVSData* camera)
{
    if (index < 0 || index >= static_cast<int32_t>(registrations_.size()))
        return;
    PVSRegistration* registration = registrations_[static_cast<size_t>(index)].get();
    if (registration == nullptr)
        return;
    // Membership comes first because the visibility rule reads the area lists it fills.
    updateMembership(index, *registration);
    if (camera != nullptr)
        registration->updateVisibility(*camera);
}

void ScenePVS::updateObject(VisibilityClient& object, bool checkVisibility)
{
    const int32_t index = checkedIndex(object, object.visibilityIndex());
    if (index >= 0)
        updateObjectAt(index, checkVisibility ? currentCamera_ : nullptr);
}

bool ScenePVS::partVisible(const VisibilityClient& object, int32_t part) const
{
    const int32_t index = checkedIndex(object, object.visibilityIndex());
    // An object without a valid registration, or a part out of range, counts as visible, so the
    // registry hides only what it tracks.
    if (index < 0)
        return true;
    const PVSRegistration& registration = *registrations_[static_cast<size_t>(index)];
    if (part < 0 || part >= static_cast<int32_t>(registration.parts.size()))
        return true;
    return registration.parts[static_cast<size_t>(part)].visible != 0;
}

int32_t ScenePVS::firstArea(const VisibilityClient& object, int32_t part) const
{
    const int32_t index = checkedIndex(object, object.visibilityIndex());
    if (index < 0)
        return -1;
    const PVSRegistration& registration = *registrations_[static_cast<size_t>(index)];
    if (part < 0 || part >= static_cast<int32_t>(registration.parts.size()))
        return -1;
    const std::vector<int32_t>& areas = registration.parts[static_cast<size_t>(part)].areas;
    return areas.empty() ? -1 : areas.front();
}

bool ScenePVS::portalOpen(int32_t portal) const
{
    if (portal < 0 || portal >= static_cast<int32_t>(portals_.size()))
        return false;
    const int32_t index = portals_[static_cast<size_t>(portal)].attachedObject.index;
    // No attached object, an empty slot, an unresolved link or a particle all leave the portal
    // open; only a live model can close it, by not animating.
    if (index < 0 || index >= static_cast<int32_t>(registrations_.size()))
        return true;
    const auto& slot = registrations_[static_cast<size_t>(index)];
    const VisibilityClient* object = slot ? objectOf(*slot) : nullptr;
    if (object == nullptr || object->visibilityKind() != VisibilityKind::MODEL)
        return true;
    return object->visibilityAnimating();
}

ScenePVS::ScenePVS(const ScenePVS& other) : areas_(other.areas_), portals_(other.portals_)
{
    registrations_.reserve(other.registrations_.size());
    // Empty slots are copied as empty slots so that the indices in the copied areas and portals
    // still match. The copied registrations point to the same live objects.
    for (const auto& slot : other.registrations_)
        registrations_.push_back(slot ? std::make_unique<PVSRegistration>(*slot) : nullptr);
}

ScenePVS& ScenePVS::operator=(const ScenePVS& other)
{
    if (this != &other) {
        // Everything is copied before anything is replaced, so an exception while copying leaves
        // this registry unchanged.
        ScenePVS copy(other);
        areas_ = std::move(copy.areas_);
        portals_ = std::move(copy.portals_);
        registrations_ = std::move(copy.registrations_);
    }
    return *this;
}

void ScenePVS::copyFrom(const ScenePVS& source)
{
    areas_ = source.areas_;
    portals_ = source.portals_;
    // Indices name registrations of the source; this registry has its own,
    // which fill them in as they register.
    for (ScenePVSArea& area : areas_) {
        for (PVSNamedObject& named : area.excludedObjects)
            named.index = -1;
        for (PVSNamedObject& named : area.hidingObjects)
            named.index = -1;
    }
    for (ScenePVSPortal& portal : portals_)
        portal.attachedObject.index = -1;
}

void ScenePVS::release()
{
    areas_.clear();
    portals_.clear();
    registrations_.clear();
}

} // namespace kv
