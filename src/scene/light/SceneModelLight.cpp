#include "scene/light/SceneModelLight.h"

namespace kv {

int32_t SceneModelLight::read(DataStream& stream, std::unique_ptr<ModelLight>& out)
{
    out.reset();
    std::unique_ptr<KvLight> light;
    const int32_t result = KvLight::load(stream, light);
    if (result < 0 || !light)
        return result < 0 ? result : -1;
    out = std::make_unique<SceneModelLight>(std::move(light));
    return result;
}

} // namespace kv
