// The model kinds the scene code makes for the model data reader: sprite
// models (type 1) and the light records that model files carry.
#include "scene/light/SceneModelLight.h"
#include "scene/sprite/KvModelSprite.h"

namespace kv {
namespace {

std::unique_ptr<KvModel> makeSceneModelKind(int32_t type)
{
    if (type == KvModel::TYPE_SPRITE)
        return std::make_unique<KvModelSprite>();
    // Path grids (type 2) are the characters' and keep the model code's
    // stand-in until their data class comes.
    return nullptr;
}

} // namespace

const ModelKinds& sceneModelKinds()
{
    static const ModelKinds kinds {&makeSceneModelKind, &SceneModelLight::read, &SceneModelLight::registerEntry};
    return kinds;
}

} // namespace kv
