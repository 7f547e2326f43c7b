#include "core/resource/kinds/SceneLightBlock.h"

#include <atomic>

namespace kv {
namespace {

// Scene data may be read on a loading thread while the game installs it.
std::atomic<SceneLightBlockReader> installedLightBlockReader {nullptr};

} // namespace

void setSceneLightBlockReader(SceneLightBlockReader reader)
{
    installedLightBlockReader.store(reader);
}

SceneLightBlockReader sceneLightBlockReader()
{
    return installedLightBlockReader.load();
}

} // namespace kv
