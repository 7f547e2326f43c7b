#include "model/data/MeshRuntime.h"

#include "core/settings/SettingsAccess.h"
#include "core/time/TimeCore.h"
#include "platform/gfx/GfxResult.h"
#include "render/device/mesh/DXIndexBuffer.h"
#include "render/device/mesh/DXVertexBuffer.h"
#include "render/device/state/DeviceStateCache.h"

#include <algorithm>
#include <cmath>

namespace kv {

double MeshRuntime::now() const
{
    return clocks ? clocks->fixed.time : 0.0;
}

bool MeshRuntime::draw(const DXVertexBuffer& vertices, const DXIndexBuffer& indices, const MeshDrawRange& range) const
{
    if (!stateCache || !stateCache->device())
        return false;
    if (!vertices.select(*stateCache) || !indices.select(*stateCache))
        return false;
    if (prepareDraw)
        prepareDraw();
    else
        stateCache->commit();
    return platform::gfxSucceeded(stateCache->device()->drawIndexedPrimitive(platform::GFX_PRIMITIVE_TRIANGLELIST, 0,
        0, range.vertexCount, range.startIndex, range.primitiveCount));
}

MeshRuntime& meshRuntime()
{
    static MeshRuntime runtime;
    return runtime;
}

void readInstancingSettings(IniConfig& settings)
{
    // The file is outside input: a value no int holds (or not a number)
    // must not reach the cast. Any negative turns grouping off, and no group
    // can hold more than one member per index the 16-bit buffers address.
    constexpr float DEFAULT_MINIMUM = 2.0f;
    constexpr float LOWEST = -1.0f;
    constexpr float HIGHEST = 65536.0f;
    float minimum = readFloatSetting(settings, "render", "min_instances_per_group", DEFAULT_MINIMUM);
    if (std::isnan(minimum))
        minimum = DEFAULT_MINIMUM;
    meshRuntime().settings.minInstancesPerGroup = static_cast<int32_t>(std::clamp(minimum, LOWEST, HIGHEST));
}

} // namespace kv
