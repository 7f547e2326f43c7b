/*
 * Reads and writes a scene's poses as consecutive records, leaving each record's format to KvPose.
 * The read function is installed as a callback for the scene data reader, and scenePosesOf later
 * gets the concrete block back from the loaded data.
 */
#include "scene/pose/ScenePoses.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/KvSceneDataInstance.h"

namespace kv {

int32_t ScenePoses::write(DataStream& stream) const
{
    int32_t total = 0;
    for (const std::unique_ptr<KvPose>& pose : poses) {
        const int32_t written = KvPose::save(*pose, stream);
        if (written < 0)
            return written;
        total += written;
    }
    return total;
}

int32_t ScenePoses::read(DataStream& stream, int32_t count, std::unique_ptr<ScenePoseBlock>& out)
{
    out.reset();
    // Poses gather in a local block that reaches out only after the last record, so a failure at
    // any record leaves out null and frees the poses already read.
    auto block = std::make_unique<ScenePoses>();
    // The caller has checked the count against the bytes left.
    block->poses.reserve(static_cast<size_t>(count));
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<KvPose> pose;
        const int32_t read = KvPose::load(stream, pose);
        if (read < 0) {
            logger().error("Can't read scene pose %d of %d", i, count);
            return read;
        }
        block->poses.push_back(std::move(pose));
        total += read;
    }
    out = std::move(block);
    return total;
}

void installScenePoseReader()
{
    setScenePoseBlockReader(&ScenePoses::read);
}

const ScenePoses* scenePosesOf(const KvSceneDataInstance& data)
{
    return dynamic_cast<const ScenePoses*>(data.poses.get());
}

} // namespace kv
