/*
 * Answers the lights' questions by asking the scene afresh at each call, keeping nothing but the
 * reference to it, so the scene must outlive this object. The one scene field written here is the
 * mark that model lights are stale.
 */
#include "scene/SceneLightEnvironment.h"

#include "core/resource/kinds/LightSetLibrary.h"
#include "model/Model.h"
#include "render/device/VideoCore.h"
#include "render/device/VideoDevice.h"
#include "render/frame/RenderCore.h"
#include "scene/Scene.h"
#include "scene/light/KvLight.h"

namespace kv {

int32_t SceneLightEnvironment::lightTimeOfDay() const
{
    return scene_.sky().timeOfDay;
}

const LightSet* SceneLightEnvironment::requestLightSet(const std::string& name)
{
    return scene_.lightSetLibrary_ && !name.empty() ? scene_.lightSetLibrary_->request(name, false) : nullptr;
}

// `out` is written only when the link resolves to a model; otherwise it keeps its old value and
// the result is false.
bool SceneLightEnvironment::parentModelLightSet(const Light& light, std::string& out)
{
    const Model* parent = scene_.resolveAs<Model>(light.parentLink.parent, OBJECT_MODEL);
    if (!parent)
        return false;
    out = parent->lightSetName();
    return true;
}

bool SceneLightEnvironment::hollywoodCamera(Vector3& out) const
{
    const CameraCore* camera = scene_.currentSceneCamera();
    if (!camera)
        return false;
    out = camera->pose().origin;
    return true;
}

// With no renderer this reports success though nothing was allocated, so true does not prove that
// the data has textures.
bool SceneLightEnvironment::allocateLightData(KvLight& data)
{
    // A scene without a renderer has nowhere to load textures into.
    if (!scene_.render_)
        return true;
    return data.allocate(scene_.render_->textures(), scene_.render_->video().device().currentSettings());
}

void SceneLightEnvironment::lightShownAgain(const Light&)
{
    scene_.modelLightsStale_ = true;
}

} // namespace kv
