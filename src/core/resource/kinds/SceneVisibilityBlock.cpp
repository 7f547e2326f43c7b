#include "core/resource/kinds/SceneVisibilityBlock.h"

#include <atomic>

namespace kv {
namespace {

// Scene data may be read on a loading thread while the game installs it.
std::atomic<SceneVisibilityBlockReader> installedVisibilityBlockReader {nullptr};

} // namespace

void setSceneVisibilityBlockReader(SceneVisibilityBlockReader reader)
{
    installedVisibilityBlockReader.store(reader);
}

SceneVisibilityBlockReader sceneVisibilityBlockReader()
{
    return installedVisibilityBlockReader.load();
}

} // namespace kv
