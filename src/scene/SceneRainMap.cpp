// The scene's rain map: generated from the scene's models seen from above.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceManagerCore.h"
#include "model/Model.h"
#include "render/frame/RenderCore.h"
#include "render/pass/batch/RenderSharedObjects.h"
#include "scene/SceneHost.h"
#include "scene/kinds/KvRainMapData.h"
#include "scene/kinds/RainMapRenderTarget.h"
#include "scene/rain/SceneRain.h"

#include <algorithm>

namespace kv {
namespace {

constexpr float SCENE_BOUNDS_START = 10000.0f;

// The folder of a path's file with its last component replaced by `name`.
std::string sceneSiblingFolder(const std::string& path, const char* name)
{
    if (path.empty())
        return {};
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(name) : path.substr(0, slash + 1) + name;
}

} // namespace

void Scene::modelBounds(Vector3& low, Vector3& high) const
{
    low = Vector3 {SCENE_BOUNDS_START, SCENE_BOUNDS_START, SCENE_BOUNDS_START};
    high = Vector3 {-SCENE_BOUNDS_START, -SCENE_BOUNDS_START, -SCENE_BOUNDS_START};
    for (const GameObjectLink link : lists_.models.links()) {
        const Model* model = resolveAs<Model>(link, OBJECT_MODEL);
        Vector3 min;
        Vector3 max;
        if (!model || !model->visibleBounds(PoseMatrix::identity(), min, max))
            continue;
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], min[axis]);
            high[axis] = std::max(high[axis], max[axis]);
        }
    }
}

bool Scene::generateRainMap()
{
    const std::string& sceneName = name();
    if (!rain_ && !createRain())
        return false;
    ResourceSlot& slot = rain_->entry().slot();
    const bool header = slot.has(SLOT_HEADER) || slot.loadHeader(nullptr);
    auto* data = header ? dynamic_cast<KvRainMapData*>(slot.data()) : nullptr;
    if (!data)
        return logger().error("Can't generate rain map [%s]: Create rain map setup file first", sceneName.c_str());
    // The generator clears and refills the map the rain draws from: the
    // rain gives its device data back first and takes it again when next
    // drawn.
    if (rain_->pushed())
        (void)rain_->pop();
    RainMapRenderTarget target(*render_);
    RainMapScene scene;
    scene.name = sceneName;
    modelBounds(scene.low, scene.high);
    scene.target = &target;
    if (host_) {
        scene.dataFolder = host_->pathOf(PATH_LOOSE_RAIN);
        scene.inspectionFolder = sceneSiblingFolder(host_->pathOf(PATH_CAMERA_LOG), "RainMap");
    }
    return KvRainMapData::generate(*data, scene);
}

} // namespace kv
