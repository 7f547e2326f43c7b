// Stored lights: the light records of scene and model data, one after the
// other as kvscene writes them. What was read is derived at both detail
// levels, cloned, written again and exported as XML, as the engine does.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/xml/XmlTag.h"
#include "scene/light/FfpLightSettings.h"
#include "scene/light/KvLight.h"

#include <memory>

namespace kv::fuzz {

void fuzzLightRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    while (stream.tell() < stream.size()) {
        std::unique_ptr<KvLight> light;
        const int32_t read = KvLight::load(stream, light);
        if (read < 0 || !light)
            return;
        for (const int32_t details : {0, 2}) {
            ffpLightSettings().detailLevel = [details] { return details; };
            light->setRadius(light->radius());
            platform::GfxLight fixed;
            light->fillDeviceLight(fixed, platform::GfxMaterial {});
            (void)light->inverseRange();
            (void)light->textureSpace();
        }
        ffpLightSettings().detailLevel = nullptr;
        const std::unique_ptr<KvLight> copy = light->clone();
        MemoryStream record;
        (void)KvLight::save(record, *copy);
        XmlTag root("lights");
        light->exportXml(root, 0);
    }
}

} // namespace kv::fuzz
