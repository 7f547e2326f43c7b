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

void RenderCore::readSettings(IniConfig&)
{
    traceStandIn("settings: render core");
}

void readTextureSettings(IniConfig&)
{
    traceStandIn("settings: textures");
}

} // namespace kv
