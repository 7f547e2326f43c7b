// The stream forms of the registry: the areas-and-portals block (scene data
// and saves) and the saved registry with its registrations. Every count and
// index comes from outside and is checked before it sizes or indexes
// anything.
#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "scene/pvs/ScenePVS.h"

#include <algorithm>

namespace kv {
namespace {

constexpr int32_t SHORT_NAME_MAX = 127;
// The fewest bytes one entry can take, for the count checks.
constexpr int32_t AREA_MIN_BYTES = 1 + 4 * 4;
// The fixed fields add up to 37 bytes: 1 for the name length, 16 for two sides of an area index
// and a list count each, 12 reserved and 8 for two list counts. The box and attached object
// records come on top.
constexpr int32_t PORTAL_MIN_BYTES = 1 + IntersectionOBBox::RECORD_SIZE + 2 * 8 + PVSNamedObject::RECORD_SIZE +
                                     ScenePVSPortal::RESERVED_SIZE + 2 * 4;
constexpr int32_t SLOT_MIN_BYTES = 4;
// An empty area list is just its count, 4 bytes, followed by the one-byte visible flag.
constexpr int32_t PART_MIN_BYTES = 4 + 1;

// A longer name is cut without an error: one of 200 characters is stored as length 127 and its
// first 127 characters. The limit keeps the length within one byte.
void writeShortName(FieldWriter& out, const std::string& name)
{
    const auto n = static_cast<uint8_t>(std::min<size_t>(name.size(), SHORT_NAME_MAX));
    out(n).bytes(name.data(), n);
}

void readShortName(FieldReader& in, std::string& name)
{
    uint8_t n = 0;
    in(n);
    if (in.failed())
        return;
    // The byte can hold up to 255, so 128 to 255 must be refused here; writeShortName never
    // produces them.
    if (n > SHORT_NAME_MAX) {
        logger().error("Can't read visibility areas: name of %d characters", static_cast<int32_t>(n));
        in.part([](DataStream&) { return -1; });
        return;
    }
    std::string text(n, '\0');
    in.bytes(text.data(), n);
    // The name is replaced only after all its bytes were read, so a failure leaves the old one in
    // place.
    if (!in.failed())
        name = std::move(text);
}

void writeNamedList(FieldWriter& out, const std::vector<PVSNamedObject>& list)
{
    out(static_cast<int32_t>(list.size()));
    for (const PVSNamedObject& named : list)
        out.record(named);
}

// Reads into a local vector and moves it over at the end, so a failed read leaves the caller's
// list as it was. The count is tested before it sizes the vector.
void readNamedList(FieldReader& in, std::vector<PVSNamedObject>& list)
{
    int32_t n = 0;
    in.count(n, PVSNamedObject::RECORD_SIZE);
    if (in.failed())
        return;
    std::vector<PVSNamedObject> read(static_cast<size_t>(n));
    for (PVSNamedObject& named : read)
        in.record(named);
    if (!in.failed())
        list = std::move(read);
}

// A refusal in the middle of a record: logs and turns the reader failed.
void refusePVSBlock(FieldReader& in, const char* what, int32_t value, int32_t limit)
{
    logger().error("Can't read visibility areas: %s %d outside 0..%d", what, value, limit - 1);
    in.part([](DataStream&) { return -1; });
}

// The range includes low and excludes limit: with 0 and 3, the values 0 to 2 pass and 3 is
// reported. With a limit of 0 only an empty list passes. bad is written only on failure, for the
// log message.
bool pvsIndicesWithin(const std::vector<int32_t>& list, int32_t low, int32_t limit, int32_t& bad)
{
    for (int32_t value : list)
        if (value < low || value >= limit) {
            bad = value;
            return false;
        }
    return true;
}

// Unlike the area and portal lists, -1 is accepted here: it marks a named entry that no registered
// object has claimed.
bool pvsNamedWithin(const std::vector<PVSNamedObject>& list, int32_t limit, int32_t& bad)
{
    for (const PVSNamedObject& named : list)
        if (named.index < -1 || named.index >= limit) {
            bad = named.index;
            return false;
        }
    return true;
}

} // namespace

// The field order here is the format, and readAreasAndPortals must follow it step by step. A field
// added or moved in one has to change in the other, along with the minimum sizes above.
int32_t ScenePVS::writeAreasAndPortals(DataStream& stream) const
{
    FieldWriter out(stream);
    out(static_cast<int32_t>(areas_.size()));
    for (const ScenePVSArea& area : areas_) {
        writeShortName(out, area.name);
        out(static_cast<int32_t>(area.boxes.size()));
        for (const IntersectionOBBox& box : area.boxes)
            out.record(box);
        out.list(area.portals);
        writeNamedList(out, area.excludedObjects);
        writeNamedList(out, area.hidingObjects);
    }
    out(static_cast<int32_t>(portals_.size()));
    for (const ScenePVSPortal& portal : portals_) {
        writeShortName(out, portal.name);
        out.record(portal.box);
        for (const PVSPortalSide& side : portal.sides)
            out(side.area).list(side.list);
        out.record(portal.attachedObject);
        out.bytes(portal.reserved.data(), ScenePVSPortal::RESERVED_SIZE);
        // Excluded areas go before excluded portals, the reverse of their order in the struct; the
        // reader does the same.
        out.list(portal.excludedAreas).list(portal.excludedPortals);
    }
    return out.result();
}

// Works in three steps: read everything into local vectors, check every index, then move the
// vectors into the registry. Each early return comes before that move, which is what keeps the old
// areas and portals on failure. Registrations are not touched.
int32_t ScenePVS::readAreasAndPortals(DataStream& stream)
{
    FieldReader in(stream, "visibility areas");
    int32_t areaCount = 0;
    in.count(areaCount, AREA_MIN_BYTES);
    if (in.failed())
        return in.result();
    std::vector<ScenePVSArea> areas(static_cast<size_t>(areaCount));
    for (ScenePVSArea& area : areas) {
        readShortName(in, area.name);
        int32_t boxCount = 0;
        in.count(boxCount, IntersectionOBBox::RECORD_SIZE);
        // Tested before the resize, since a count from a failed read must not size the boxes.
        if (in.failed())
            return in.result();
        area.boxes.resize(static_cast<size_t>(boxCount));
        for (IntersectionOBBox& box : area.boxes)
            in.record(box);
        in.list(area.portals);
        readNamedList(in, area.excludedObjects);
        readNamedList(in, area.hidingObjects);
        if (in.failed())
            return in.result();
    }
    int32_t portalCount = 0;
    in.count(portalCount, PORTAL_MIN_BYTES);
    if (in.failed())
        return in.result();
    std::vector<ScenePVSPortal> portals(static_cast<size_t>(portalCount));
    for (ScenePVSPortal& portal : portals) {
        readShortName(in, portal.name);
        in.record(portal.box);
        for (PVSPortalSide& side : portal.sides)
            in(side.area).list(side.list);
        in.record(portal.attachedObject);
        in.bytes(portal.reserved.data(), ScenePVSPortal::RESERVED_SIZE);
        in.list(portal.excludedAreas).list(portal.excludedPortals);
        if (in.failed())
            return in.result();
    }

    // The walk indexes the areas and portals with these: refuse the block
    // rather than trust them.
    int32_t bad = 0;
    // This check waits until both arrays are read, because areas come first in the stream and
    // refer to portals whose number is not known until later.
    for (const ScenePVSArea& area : areas) {
        // The object lists get INT32_MAX as their limit because this block does not carry the
        // number of registrations; in effect only values below -1 are caught. read() checks them
        // again against its slot count.
        if (!pvsIndicesWithin(area.portals, 0, portalCount, bad))
            refusePVSBlock(in, "portal index", bad, portalCount);
        else if (!pvsNamedWithin(area.excludedObjects, INT32_MAX, bad) || !pvsNamedWithin(area.hidingObjects, INT32_MAX, bad))
            refusePVSBlock(in, "object index", bad, INT32_MAX);
        if (in.failed())
            return in.result();
    }
    for (const ScenePVSPortal& portal : portals) {
        // A side may hold -1, the default for no area, while the excluded lists must name existing
        // entries.
        for (const PVSPortalSide& side : portal.sides)
            if (side.area < -1 || side.area >= areaCount) {
                refusePVSBlock(in, "side area", side.area, areaCount);
                return in.result();
            }
        if (!pvsIndicesWithin(portal.excludedAreas, 0, areaCount, bad))
            refusePVSBlock(in, "excluded area", bad, areaCount);
        else if (!pvsIndicesWithin(portal.excludedPortals, 0, portalCount, bad))
            refusePVSBlock(in, "excluded portal", bad, portalCount);
        else if (portal.attachedObject.index < -1)
            refusePVSBlock(in, "object index", portal.attachedObject.index, INT32_MAX);
        if (in.failed())
            return in.result();
    }
    areas_ = std::move(areas);
    portals_ = std::move(portals);
    return in.result();
}

int32_t ScenePVS::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out.part([&](DataStream& s) { return writeAreasAndPortals(s); });
    out(static_cast<int32_t>(registrations_.size()));
    for (const auto& slot : registrations_) {
        // An empty slot still takes its place in the record: slots A, empty, C are written as A,
        // 0, C, so C keeps index 2 after loading. This is why registerObject refuses an object
        // with link 0.
        if (!slot) {
            out(int32_t{0});
            continue;
        }
        out(slot->link)(static_cast<int32_t>(slot->parts.size()));
        for (const PVSPartEntry& part : slot->parts)
            out.list(part.areas)(part.visible);
        out.list(slot->hidingAreas).list(slot->showingAreas);
    }
    return out.result();
}

// Fills a separate registry and moves its contents over only after the last check. The loaded
// registrations carry links but no objects; rebind() or the resolver supplies those later.
int32_t ScenePVS::read(DataStream& stream)
{
    ScenePVS loaded;
    FieldReader in(stream, "visibility registry");
    in.part([&](DataStream& s) { return loaded.readAreasAndPortals(s); });
    int32_t slotCount = 0;
    in.count(slotCount, SLOT_MIN_BYTES);
    if (in.failed())
        return in.result();
    // Area indices are checked against the areas just loaded, not against those this registry
    // still holds.
    const auto areaCount = static_cast<int32_t>(loaded.areas_.size());
    loaded.registrations_.resize(static_cast<size_t>(slotCount));
    int32_t bad = 0;
    for (auto& slot : loaded.registrations_) {
        int32_t link = 0;
        in(link);
        if (in.failed())
            return in.result();
        // The slot stays null and has no further fields in the stream, so the next value read is
        // the next slot's link.
        if (link == 0)
            continue;
        auto registration = std::make_unique<PVSRegistration>();
        registration->link = link;
        int32_t partCount = 0;
        in.count(partCount, PART_MIN_BYTES);
        if (in.failed())
            return in.result();
        registration->parts.resize(static_cast<size_t>(partCount));
        for (PVSPartEntry& part : registration->parts) {
            in.list(part.areas)(part.visible);
            // Only a completely read list is checked. A refusal does not leave the loop at once;
            // the failed() test after the two area lists ends the load.
            if (!in.failed() && !pvsIndicesWithin(part.areas, 0, areaCount, bad))
                refusePVSBlock(in, "part area", bad, areaCount);
        }
        in.list(registration->hidingAreas).list(registration->showingAreas);
        if (in.failed())
            return in.result();
        if (!pvsIndicesWithin(registration->hidingAreas, 0, areaCount, bad) ||
            !pvsIndicesWithin(registration->showingAreas, 0, areaCount, bad)) {
            refusePVSBlock(in, "registration area", bad, areaCount);
            return in.result();
        }
        slot = std::move(registration);
    }
    // Named objects and portals hold registration indices: each must name a
    // slot of this record.
    for (const ScenePVSArea& area : loaded.areas_)
        if (!pvsNamedWithin(area.excludedObjects, slotCount, bad) || !pvsNamedWithin(area.hidingObjects, slotCount, bad)) {
            refusePVSBlock(in, "object index", bad, slotCount);
            return in.result();
        }
    // Values below -1 were already refused by readAreasAndPortals, so the upper bound is all that
    // remains to check.
    for (const ScenePVSPortal& portal : loaded.portals_)
        if (portal.attachedObject.index >= slotCount) {
            refusePVSBlock(in, "object index", portal.attachedObject.index, slotCount);
            return in.result();
        }
    // Only these three members are replaced; the resolver and the current camera stay with this
    // registry.
    areas_ = std::move(loaded.areas_);
    portals_ = std::move(loaded.portals_);
    registrations_ = std::move(loaded.registrations_);
    return in.result();
}

} // namespace kv
