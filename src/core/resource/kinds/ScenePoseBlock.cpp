#include "core/resource/kinds/ScenePoseBlock.h"

#include <atomic>

namespace kv {
namespace {

// Scene data may be read on a loading thread while the game installs it.
std::atomic<ScenePoseBlockReader> installedPoseBlockReader {nullptr};

} // namespace

void setScenePoseBlockReader(ScenePoseBlockReader reader)
{
    installedPoseBlockReader.store(reader);
}

ScenePoseBlockReader scenePoseBlockReader()
{
    return installedPoseBlockReader.load();
}

} // namespace kv
