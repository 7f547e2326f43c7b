// The waves designers give a model's materials in the script variables:
// one set for the whole model, or one per element, found under the scene's
// name by the instance name and the element name. A search that found
// nothing leaves WAVES_CHECKED set so that later triggers (push, a change of
// level, the scene's relight, a restored game) skip it; a search that found
// waves clears it, so they are applied again at the next trigger.
#include "model/Model.h"

#include "model/ModelSceneHost.h"
#include "render/resource/material/Material.h"
#include "render/resource/material/MaterialWaves.h"

namespace kv {

namespace {

void copyWaves(ModelElement& element, const MaterialWaves& waves)
{
    for (const auto& material : element.currentSlot().materials)
        material->waves = waves;
}

} // namespace

void Model::applyMaterialWaves()
{
    if ((flagsEx & ModelFlagEx::WAVES_CHECKED) != 0)
        return;
    flagsEx |= ModelFlagEx::WAVES_CHECKED;
    const std::string scene = sceneHost_ ? sceneHost_->sceneName() : std::string();
    bool found = false;
    for (int32_t i = -1; i < elementCount(); ++i) {
        MaterialWaves waves;
        const std::string elementName = i < 0 ? std::string() : elements_[static_cast<size_t>(i)].name();
        if (!readScriptWave(waves, name(), elementName, scene))
            continue;
        found = true;
        if (i < 0) {
            for (ModelElement& element : elements_)
                copyWaves(element, waves);
            break;
        }
        copyWaves(elements_[static_cast<size_t>(i)], waves);
    }
    if (found)
        flagsEx &= ~ModelFlagEx::WAVES_CHECKED;
}

} // namespace kv
