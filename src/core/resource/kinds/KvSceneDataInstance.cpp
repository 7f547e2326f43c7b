#include "core/resource/kinds/KvSceneDataInstance.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {
namespace {

constexpr const char* SCENE_DATA_RECORD = "scene data";

// Adds a step's result to the running total; false once a step failed, with
// the total then holding that result.
bool addSceneStep(int32_t& total, int32_t step)
{
    if (step < 0) {
        total = step;
        return false;
    }
    total += step;
    return true;
}

// The two names that open both record forms.
int32_t readRecordNames(DataStream& stream, ShortName& name, ShortName& dataName)
{
    int32_t total = 0;
    if (addSceneStep(total, readShortName(stream, SCENE_DATA_RECORD, name)))
        addSceneStep(total, readShortName(stream, SCENE_DATA_RECORD, dataName));
    return total;
}

int32_t writeRecordNames(DataStream& stream, const ShortName& name, const ShortName& dataName)
{
    int32_t total = 0;
    if (addSceneStep(total, writeShortName(stream, name)))
        addSceneStep(total, writeShortName(stream, dataName));
    return total;
}

int32_t readPose(DataStream& stream, PoseMatrix& pose)
{
    FieldReader in(stream, SCENE_DATA_RECORD);
    in(pose);
    return in.result();
}

int32_t writePose(DataStream& stream, const PoseMatrix& pose)
{
    FieldWriter out(stream);
    out(pose);
    return out.result();
}

// An element count that the rest of the stream can hold at minBytes each.
int32_t readSceneCount(DataStream& stream, int32_t minBytes, int32_t& count)
{
    FieldReader in(stream, SCENE_DATA_RECORD);
    in.count(count, minBytes);
    return in.result();
}

} // namespace

int32_t readSceneModelRecord(DataStream& stream, SceneModelRecord& record)
{
    record.properties.clear();
    int32_t total = 0;
    if (addSceneStep(total, readRecordNames(stream, record.name, record.modelName)) &&
        addSceneStep(total, readPose(stream, record.pose)))
        addSceneStep(total, record.properties.read(stream));
    return total;
}

int32_t writeSceneModelRecord(DataStream& stream, const SceneModelRecord& record)
{
    int32_t total = 0;
    if (addSceneStep(total, writeRecordNames(stream, record.name, record.modelName)) &&
        addSceneStep(total, writePose(stream, record.pose)))
        addSceneStep(total, record.properties.write(stream));
    return total;
}

int32_t readSceneSpriteRecord(DataStream& stream, SceneSpriteRecord& record)
{
    int32_t total = 0;
    if (addSceneStep(total, readRecordNames(stream, record.name, record.spriteName)))
        addSceneStep(total, readPose(stream, record.pose));
    return total;
}

int32_t writeSceneSpriteRecord(DataStream& stream, const SceneSpriteRecord& record)
{
    int32_t total = 0;
    if (addSceneStep(total, writeRecordNames(stream, record.name, record.spriteName)))
        addSceneStep(total, writePose(stream, record.pose));
    return total;
}

int32_t KvSceneDataInstance::create(DataStream& stream, std::unique_ptr<KvSceneDataInstance>& out)
{
    // The slot's reader is not told the resource's name; it only names the
    // light resources made of light records, which the reader refuses today.
    return loadHeader(out, "", stream);
}

int32_t KvSceneDataInstance::loadHeader(std::unique_ptr<KvSceneDataInstance>& out, const char* resourceName,
                                        DataStream& stream)
{
    (void)resourceName;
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
    if (in.failed())
        return in.result();
    if (magic != MAGIC)
        return -1;
    int32_t total = in.result();
    if (!addSceneStep(total, readShortName(stream, SCENE_DATA_RECORD, name)))
        return total;

    int32_t count = 0;
    if (!addSceneStep(total, readSceneCount(stream, MIN_MODEL_RECORD_BYTES, count)))
        return total;
    models.assign(static_cast<size_t>(count), SceneModelRecord {});
    for (SceneModelRecord& record : models) {
        if (!addSceneStep(total, readSceneModelRecord(stream, record)))
            return total;
    }
    if (!addSceneStep(total, readSceneCount(stream, MIN_SPRITE_RECORD_BYTES, count)))
        return total;
    sprites.assign(static_cast<size_t>(count), SceneSpriteRecord {});
    for (SceneSpriteRecord& record : sprites) {
        if (!addSceneStep(total, readSceneSpriteRecord(stream, record)))
            return total;
    }

    // Light records, poses and visibility areas have no reader here yet; a
    // file that holds them is refused rather than shown without them.
    FieldReader rest(stream, SCENE_DATA_RECORD);
    int32_t lights = 0;
    rest(lights);
    if (!rest.failed() && lights != 0) {
        logger().error("Can't read scene data [%s]: %d light records, scene data lights can't be read",
                       name.data(), lights);
        return -1;
    }
    int32_t poses = 0;
    rest(poses);
    if (!rest.failed() && poses != 0) {
        logger().error("Can't read scene data [%s]: %d poses, scene data poses can't be read", name.data(), poses);
        return -1;
    }
    int32_t areas = 0;
    int32_t portals = 0;
    rest(areas);
    if (!rest.failed() && areas == 0)
        rest(portals);
    if (!rest.failed() && (areas != 0 || portals != 0)) {
        logger().error("Can't read scene data [%s]: visibility areas (%d) and portals (%d) can't be read",
                       name.data(), areas, portals);
        return -1;
    }
    addSceneStep(total, rest.result());
    return total;
}

void KvSceneDataInstance::release()
{
    for (SceneModelRecord& record : models)
        record.properties.clear();
    models.clear();
    sprites.clear();
}

} // namespace kv
