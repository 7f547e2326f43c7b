#include "model/ElementLightListDrawer.h"

#include "render/pass/element/ElementLight.h"

namespace kv {

const ElementLight* ElementLightListDrawer::lightAt(int32_t light) const
{
    return light >= 0 && light < lightCount() ? lightList()[static_cast<size_t>(light)] : nullptr;
}

uint32_t ElementLightListDrawer::lightFlags(int32_t light) const
{
    const ElementLight* record = lightAt(light);
    return record ? record->flags : 0;
}

bool ElementLightListDrawer::lightIsPoint(int32_t light) const
{
    const ElementLight* record = lightAt(light);
    return record && record->isPointLight();
}

bool ElementLightListDrawer::lightHasAttenuationMap(int32_t light) const
{
    const ElementLight* record = lightAt(light);
    return record && record->hasAttenuationMap();
}

} // namespace kv
