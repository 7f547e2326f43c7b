/*
 * Reads a scene's authored records from a stream into memory, and writes single model and sprite
 * records back. loadHeader makes the instance and read takes the blocks in file order, passing one
 * FieldReader through them so that position and first failure are shared. Light, pose and
 * visibility blocks go to readers fetched at that moment, so those must be installed before a
 * scene that needs them is read. A failed read can leave records half filled; loadHeader then
 * destroys the instance.
 */
#include "core/resource/kinds/KvSceneDataInstance.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/resource/kinds/ScenePoseBlock.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {
namespace {

constexpr const char* SCENE_DATA_RECORD = "scene data";

// A short name as one part of a field reader's or writer's record.
auto shortNameIn(ShortName& name)
{
    // The lambda holds a reference to the name, so it must be used while the record is alive; the
    // callers here run it within the same statement.
    return [&name](DataStream& stream) { return readShortName(stream, SCENE_DATA_RECORD, name); };
}

auto shortNameOut(const ShortName& name)
{
    return [&name](DataStream& stream) { return writeShortName(stream, name); };
}

} // namespace

int32_t readSceneModelRecord(DataStream& stream, SceneModelRecord& record)
{
    // Cleared before the names are read, so a record that is reused does not keep old properties
    // when an earlier field fails.
    record.properties.clear();
    FieldReader in(stream, SCENE_DATA_RECORD);
    in.part(shortNameIn(record.name)).part(shortNameIn(record.modelName))(record.pose).record(record.properties);
    return in.result();
}

int32_t writeSceneModelRecord(DataStream& stream, const SceneModelRecord& record)
{
    FieldWriter out(stream);
    // The order must stay the same as in readSceneModelRecord, because the fields carry no tags
    // that would show a mismatch.
    out.part(shortNameOut(record.name)).part(shortNameOut(record.modelName))(record.pose).record(record.properties);
    return out.result();
}

int32_t readSceneSpriteRecord(DataStream& stream, SceneSpriteRecord& record)
{
    FieldReader in(stream, SCENE_DATA_RECORD);
    // The two names vary in length in the stream, so the 48-byte placement has no fixed offset
    // there, unlike in the struct.
    in.part(shortNameIn(record.name)).part(shortNameIn(record.spriteName))(record.pose);
    return in.result();
}

int32_t writeSceneSpriteRecord(DataStream& stream, const SceneSpriteRecord& record)
{
    FieldWriter out(stream);
    out.part(shortNameOut(record.name)).part(shortNameOut(record.spriteName))(record.pose);
    return out.result();
}

int32_t KvSceneDataInstance::create(DataStream& stream, std::unique_ptr<KvSceneDataInstance>& out)
{
    // The slot's reader is not told the resource's name; the scene that
    // uses the data makes the light resources of its light records.
    return loadHeader(out, "", stream);
}

int32_t KvSceneDataInstance::loadHeader(std::unique_ptr<KvSceneDataInstance>& out, const char* resourceName,
                                        DataStream& stream)
{
    (void)resourceName;
    // Whatever out held before is destroyed here, even if the read then fails.
    out = std::make_unique<KvSceneDataInstance>();
    const int32_t result = out->read(stream);
    if (result < 0)
        out.reset();
    return result;
}

int32_t KvSceneDataInstance::read(DataStream& stream)
{
    FieldReader in(stream, SCENE_DATA_RECORD);
    uint32_t magic = 0;
    in(magic);
    // Tested before the magic, so a stream that is too short returns the reader's own result and
    // not the -1 of a wrong magic.
    if (in.failed())
        return in.result();
    if (magic != MAGIC)
        return -1;
    // The name comes first because the error messages of the later blocks print it.
    in.part(shortNameIn(name));

    // Each count is checked against the bytes left before its records are
    // made; a record that fails ends the read with its result.
    int32_t count = 0;
    // A model record takes at least 50 + 16 = 66 bytes, so with 100 bytes left a count of 2 is
    // refused before the vector grows.
    if (in.count(count, MIN_MODEL_RECORD_BYTES).failed())
        return in.result();
    models.assign(static_cast<size_t>(count), SceneModelRecord {});
    for (SceneModelRecord& record : models)
        in.part([&record](DataStream& s) { return readSceneModelRecord(s, record); });
    if (in.count(count, MIN_SPRITE_RECORD_BYTES).failed())
        return in.result();
    sprites.assign(static_cast<size_t>(count), SceneSpriteRecord {});
    for (SceneSpriteRecord& record : sprites)
        in.part([&record](DataStream& s) { return readSceneSpriteRecord(s, record); });

    if (readLights(in).failed())
        return in.result();
    if (readPoses(in).failed())
        return in.result();
    // An installed reader gets the whole block, counts included, and so runs even when there are
    // no areas; the light and pose readers are handed a count already read here.
    if (const SceneVisibilityBlockReader reader = sceneVisibilityBlockReader()) {
        in.part([&](DataStream& s) {
            const int32_t result = reader(s, visibility);
            if (result < 0)
                logger().error("Can't read scene data [%s]: bad visibility areas and portals", name.data());
            return result;
        });
        return in.result();
    }
    int32_t areas = 0;
    int32_t portals = 0;
    in(areas);
    // The portal count directly follows the area count only when there are no areas; otherwise
    // area records lie between, and portals stays 0 in the message.
    if (!in.failed() && areas == 0)
        in(portals);
    if (!in.failed() && (areas != 0 || portals != 0)) {
        logger().error("Can't read scene data [%s]: visibility areas (%d) and portals (%d) can't be read",
                       name.data(), areas, portals);
        return -1;
    }
    return in.result();
}

FieldReader& KvSceneDataInstance::readLights(FieldReader& in)
{
    int32_t count = 0;
    // A count of 0 returns before a reader is asked for, so a scene without lights loads with none
    // installed and lights stays null.
    if (in.count(count, MIN_LIGHT_RECORD_BYTES).failed() || count == 0)
        return in;
    return in.part([this, count](DataStream& s) -> int32_t {
        const SceneLightBlockReader reader = sceneLightBlockReader();
        if (!reader) {
            logger().error("Can't read scene data [%s]: %d light records, scene data lights can't be read",
                           name.data(), count);
            return -1;
        }
        const int32_t result = reader(s, count, lights);
        if (result < 0) {
            // A block the reader had begun to fill is dropped, so lights is not left holding part
            // of the records.
            lights.reset();
            logger().error("Can't read scene data [%s]: its %d light records", name.data(), count);
        }
        return result;
    });
}

FieldReader& KvSceneDataInstance::readPoses(FieldReader& in)
{
    int32_t count = 0;
    // A pose record takes at least 4 + 4 + 1 + 48 = 57 bytes, which bounds the count. As with
    // lights, 0 needs no reader and leaves poses null.
    if (in.count(count, MIN_POSE_RECORD_BYTES).failed() || count == 0)
        return in;
    return in.part([this, count](DataStream& s) -> int32_t {
        const ScenePoseBlockReader reader = scenePoseBlockReader();
        if (!reader) {
            logger().error("Can't read scene data [%s]: %d poses, scene data poses can't be read", name.data(),
                           count);
            return -1;
        }
        // The result is handed back to the FieldReader, where read finds a negative one through
        // failed() and stops before the visibility block.
        const int32_t result = reader(s, count, poses);
        if (result < 0) {
            poses.reset();
            logger().error("Can't read scene data [%s]: its %d poses", name.data(), count);
        }
        return result;
    });
}

void KvSceneDataInstance::release()
{
    // Runs from releaseHeader and again from the destructor, so it has to be harmless on an
    // instance that is already empty. The scene's name is kept.
    for (SceneModelRecord& record : models)
        record.properties.clear();
    models.clear();
    sprites.clear();
    lights.reset();
    poses.reset();
    visibility.reset();
}

} // namespace kv
