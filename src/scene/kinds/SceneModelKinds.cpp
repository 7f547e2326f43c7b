// The model kinds the scene code makes for the model data reader: sprite
// models (type 1), path grids (type 2, the characters' data) and the light
// records that model files carry.
#include "character/KvModelGrid.h"
#include "scene/light/SceneModelLight.h"
#include "scene/sprite/KvModelSprite.h"

namespace kv {
namespace {

std::unique_ptr<KvModel> makeSceneModelKind(int32_t type)
{
    if (type == KvModel::TYPE_SPRITE)
        return std::make_unique<KvModelSprite>();
    if (type == KvModel::TYPE_GRID)
        return KvModelGrid::make();
    return nullptr;
}

} // namespace

const ModelKinds& sceneModelKinds()
{
    static const ModelKinds kinds {&makeSceneModelKind, &SceneModelLight::read, &SceneModelLight::registerEntry};
    return kinds;
}

} // namespace kv
