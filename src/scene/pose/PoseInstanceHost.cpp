/*
 * Keeps the one process-wide host pointer, which is not owned here and starts as null.
 */
#include "scene/pose/PoseInstanceHost.h"

namespace kv {

namespace {

PoseInstanceHost* installedPoseHost = nullptr;

} // namespace

PoseInstanceHost* poseInstanceHost()
{
    return installedPoseHost;
}

void setPoseInstanceHost(PoseInstanceHost* host)
{
    installedPoseHost = host;
}

} // namespace kv
