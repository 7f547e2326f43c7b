/*
 * Saves a scene's record to a stream and fills one back from it, as one fixed run of fields with
 * no tags between them. The two directions must therefore name the same fields in the same order,
 * and a field added to one belongs at the same place in the other. Shadows and timers sit in the
 * middle of the run and go through the host, which works on the same stream. The flags come first
 * because one of their bits tells the reader whether blend sets follow at the end.
 */
#include "scene/SceneRecord.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "scene/SceneRecordHost.h"

namespace kv {

namespace {

// The smallest stored camera: the fixed fields, an empty blender, an
// automatic camera with empty masks and smoothers, empty visibility data.
constexpr int32_t MIN_CAMERA_RECORD = CameraCoreRecord::NAME_SIZE + 2 * 48 + 4 * 64 + 4 + IntersectionOBBox::RECORD_SIZE +
                                      IntersectionSphere::RECORD_SIZE + IntersectionFrustum::RECORD_SIZE + 5 * 4 +
                                      (2 * 48 + 4) + (4 + 2 * 200 + 2 + 3 * 24 + 12 + 2 + 4 * 4 + 2 * 200) +
                                      (2 + 3 * 4) + 2 * 4;
// The reader weighs a stored camera count against this size: 10 cameras need at least 19820 bytes
// still in the stream. A change to the camera's stored fields has to change the sum and this
// number together.
static_assert(MIN_CAMERA_RECORD == 1982);

} // namespace

// Found by the field reader and writer through the area's namespace.
static void writeFields(FieldWriter& out, const SceneLightAreaRecord& area)
{
    // No count is stored, so the array's fixed size of four is part of the format.
    for (const std::string& name : area.lightSets)
        out.string16(name);
    out.string16(area.name).record(area.box);
}

static void readFields(FieldReader& in, SceneLightAreaRecord& area)
{
    for (std::string& name : area.lightSets)
        in.string16(name);
    in.string16(area.name).record(area.box);
}

int32_t SceneRecord::write(DataStream& stream, const SceneRecordHost& host)
{
    // Both bits are settled before the flags go out as the first field. A stale blend-set bit
    // would make the reader expect a list that was not written, or miss one that was.
    flags = host.rainShown() ? flags | FLAG_RAIN_SHOWN : flags & ~FLAG_RAIN_SHOWN;
    flags = blendSets.empty() ? flags & ~FLAG_HAS_BLEND_SETS : flags | FLAG_HAS_BLEND_SETS;

    FieldWriter out(stream);
    out(flags);
    for (const std::string& name : lightSets)
        out.string16(name);
    out.list(lightAreas);
    out(physicsScene)(reservedWord)(pose)(currentCamera)(mainCharacter);
    out(static_cast<int32_t>(cameras.size()));
    for (const CameraCoreRecord& camera : cameras)
        out.record(camera);
    out.part([&host](DataStream& s) { return host.writeShadows(s); });
    out.part([&host](DataStream& s) { return host.writeTimers(s); });
    out.record(triggers).record(visibility).record(teleportPoints).record(sky);
    out(dynamicWaypoints).record(actions).string16(ambientAreaName);
    out.list(grids).list(models).list(sprites).list(lights).list(particles);
    for (const LinkList& channel : sounds)
        out.list(channel);
    out(mainDialog).list(dialogs);
    if (flags & FLAG_HAS_BLEND_SETS) {
        out(static_cast<int32_t>(blendSets.size()));
        for (const SceneBlendSet& set : blendSets)
            out.record(set);
    }
    return out.result();
}

int32_t SceneRecord::read(DataStream& stream, SceneRecordHost& host)
{
    FieldReader in(stream, "scene");
    in(flags);
    for (std::string& name : lightSets)
        in.string16(name);
    in.list(lightAreas, SceneLightAreaRecord::MIN_RECORD_SIZE);
    // A broken read stops here, so the host is not asked to look up half-read names. At the next
    // step only the flags, light sets and areas of the record are filled.
    if (in.failed())
        return in.result();
    if (!host.relinkLightSets(*this)) {
        logger().error("Fail to restore lightset links for light areas");
        return -1;
    }

    in(physicsScene)(reservedWord)(pose)(currentCamera)(mainCharacter);
    int32_t cameraCount = 0;
    in.count(cameraCount, MIN_CAMERA_RECORD);
    if (in.failed())
        return in.result();
    cameras.assign(static_cast<size_t>(cameraCount), CameraCoreRecord{});
    for (CameraCoreRecord& camera : cameras)
        in.record(camera);
    in.part([&host](DataStream& s) { return host.readShadows(s); });
    in.part([&host](DataStream& s) { return host.readTimers(s); });
    in.record(triggers).record(visibility).record(teleportPoints).record(sky);
    in(dynamicWaypoints);
    if (in.failed())
        return in.result();
    // Each waypoint takes no bytes of its own, so the stream's length cannot bound this count as
    // it does the others. 0 and 65536 pass; -1 and 65537 are refused.
    if (dynamicWaypoints < 0 || dynamicWaypoints > MAX_DYNAMIC_WAYPOINTS) {
        logger().error("Can't read scene: invalid dynamic waypoint count %d", dynamicWaypoints);
        return -1;
    }
    in.record(actions).string16(ambientAreaName);
    in.list(grids).list(models).list(sprites).list(lights).list(particles);
    for (LinkList& channel : sounds)
        in.list(channel);
    in(mainDialog).list(dialogs);
    if (in.failed())
        return in.result();

    // Without the bit, blendSets keeps what the caller put there before the read, which is how a
    // scene holds on to its own sets.
    if (flags & FLAG_HAS_BLEND_SETS) {
        for (SceneBlendSet& set : blendSets)
            set.clear();
        blendSets.clear();
        int32_t setCount = 0;
        in.count(setCount, SceneBlendSet::MIN_RECORD_SIZE);
        if (in.failed())
            return in.result();
        blendSets.resize(static_cast<size_t>(setCount));
        for (SceneBlendSet& set : blendSets)
            in.record(set);
        if (in.failed())
            return in.result();
    }

    // For example, flags saved as 0x02800000 (pushed, rain shown) end as 0x43000000: bit 23 goes,
    // bits 24 and 30 are added, and bit 25 stays and calls for the rain.
    flags &= ~FLAG_PUSHED;
    flags |= FLAG_RELOAD_PATH_GRID | FLAG_FORCE_DUE;
    if (flags & FLAG_RAIN_SHOWN)
        host.showRain();
    return in.result();
}

} // namespace kv
