#include "render/RenderCore.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void RenderCore::updateResources(const CurrentTime&)
{
    traceStandIn("render resources");
}

void RenderCore::renderFrame()
{
    traceStandIn("render");
}

void RenderCore::finalizeSceneResources()
{
    traceStandIn("render: finalize scene resources");
}

bool RenderCore::restoreSceneDeviceData()
{
    traceStandIn("render: restore device data");
    return true;
}

void RenderCore::releaseUnreferencedResources()
{
    traceStandIn("render: release unreferenced");
}

void RenderCore::allocateTexturesAndMovies()
{
    traceStandIn("render: allocate textures and movies");
}

void RenderCore::readSettings(IniConfig&)
{
    traceStandIn("settings: render core");
}

void readTextureSettings(IniConfig&)
{
    traceStandIn("settings: textures");
}

} // namespace kv
