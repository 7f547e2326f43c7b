/*
 * Keeps one camera's visibility state: its stream form, its resets and the refresh that ties them
 * together. A refresh clears the portals, locates the camera, walks from each area that holds it
 * and passes the result to the scene's registered objects. The seen flags and lists are the shared
 * state that the walk fills and the look-ups read.
 */
#include "scene/pvs/PVSData.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "scene/pvs/ScenePVS.h"

#include <algorithm>

namespace kv {
namespace {

// visible byte and an empty list.
constexpr int32_t ENTRY_MIN_BYTES = 1 + 4;

int32_t readPVSEntries(FieldReader& in, std::vector<PVSEntry>& entries)
{
    int32_t n = 0;
    // An entry takes at least 5 bytes, so 20 remaining bytes allow a count of 4 at most, which
    // keeps the allocation below in proportion to the data.
    in.count(n, ENTRY_MIN_BYTES);
    if (in.failed())
        return in.result();
    std::vector<PVSEntry> read(static_cast<size_t>(n));
    for (PVSEntry& entry : read)
        in.record(entry);
    if (!in.failed())
        entries = std::move(read);
    return in.result();
}

} // namespace

int32_t PVSEntry::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(visible).list(list);
    return out.result();
}

int32_t PVSEntry::read(DataStream& stream)
{
    PVSEntry loaded;
    FieldReader in(stream, "camera visibility entry");
    in(loaded.visible).list(loaded.list);
    if (in.failed())
        return in.result();
    *this = std::move(loaded);
    return in.result();
}

int32_t PVSData::write(DataStream& stream) const
{
    FieldWriter out(stream);
    // The order here must match read: the two flags, the counted areas, the counted portals, then
    // the current areas.
    out(outside)(valid)(static_cast<int32_t>(areas.size()));
    for (const PVSArea& area : areas)
        out.record(area);
    out(static_cast<int32_t>(portals.size()));
    for (const PVSPortal& portal : portals)
        out.record(portal);
    out.list(currentAreas);
    return out.result();
}

int32_t PVSData::read(DataStream& stream)
{
    PVSData loaded;
    FieldReader in(stream, "camera visibility data");
    in(loaded.outside)(loaded.valid);
    // The result can be passed over here because a failure stays in the reader and is checked once
    // after the last field.
    readPVSEntries(in, loaded.areas);
    readPVSEntries(in, loaded.portals);
    in.list(loaded.currentAreas);
    if (in.failed())
        return in.result();
    // Counts are taken as stored; every use of an index is bounded by both
    // this record's arrays and the scene's.
    *this = std::move(loaded);
    return in.result();
}

void PVSData::fitToScene(const ScenePVS& scene)
{
    // Resizing keeps the entries that still fit; added ones start unseen with an empty list.
    areas.resize(scene.areas().size());
    portals.resize(scene.portals().size());
    valid = 1;
}

void PVSData::clear()
{
    valid = 0;
    currentAreas.clear();
    areas.clear();
    portals.clear();
}

void PVSData::clearLists()
{
    for (PVSArea& area : areas)
        area.list.clear();
    for (PVSPortal& portal : portals)
        portal.list.clear();
}

void PVSData::resetPortals()
{
    for (PVSPortal& portal : portals) {
        portal.visible = 0;
        portal.list.clear();
    }
}

bool PVSData::areaVisible(int32_t area) const
{
    // Outside every area, any index counts as seen, even one beyond the array.
    if (outside != 0)
        return true;
    return area >= 0 && area < static_cast<int32_t>(areas.size()) && areas[static_cast<size_t>(area)].visible != 0;
}

bool PVSData::isCurrentArea(int32_t area) const
{
    return std::find(currentAreas.begin(), currentAreas.end(), area) != currentAreas.end();
}

void PVSData::applyToObjects(ScenePVS& scene) const
{
    for (auto& slot : scene.registrations())
        if (slot)
            slot->updateVisibility(*this);
}

void PVSData::update(ScenePVS& scene, const PVSCameraView& view)
{
    // locateCamera resets the flags and lists of the areas but not of the portals, so the portals
    // must be cleared first.
    resetPortals();
    if (locateCamera(scene, view.position)) {
        // A copy: the walk never changes the current areas, but a list that
        // stays put is cheaper to reason about.
        const std::vector<int32_t> from = currentAreas;
        // One counter runs through all the walks, so a camera standing in several areas shares a
        // single step budget between them.
        int32_t steps = 0;
        for (int32_t area : from)
            walkFromArea(scene, view, area, steps);
    }
    // Runs even when no walk took place, so objects also learn that the camera is outside.
    applyToObjects(scene);
}

} // namespace kv
