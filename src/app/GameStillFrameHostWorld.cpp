// What the 2D layer's items follow in the world: models of the current
// scene and their action items; and the pointer held to a knob's travel.
#include "app/GameCommands.h"
#include "app/GameStillFrameHost.h"
#include "core/object/GameObject.h"
#include "core/object/GameObjectLink.h"
#include "input/InputCore.h"
#include "model/Model.h"
#include "scene/Scene.h"

namespace kv {

// Hands out a link word instead of a pointer; the two lookups below turn it back into an object
// each time. No scene, a null name or an unknown model gives 0.
uint32_t GameStillFrameHost::findModel(const char* name)
{
    Scene* scene = commands_.currentScene();
    const Model* model = scene && name ? scene->findModel(name, nullptr) : nullptr;
    return model ? GameObjectLink::fromObject(model).word() : 0;
}

// The type test has to come before the cast, since a link can name an object of another kind. Such
// a link, a dead one or a null action gives -1.
int32_t GameStillFrameHost::findActionItem(uint32_t link, const char* action)
{
    const GameObject* object = GameObjectLink(link).object();
    if (!object || object->type() != OBJECT_MODEL || !action)
        return -1;
    return static_cast<const Model*>(object)->actionItems.find(action);
}

// Keeps three failures apart: the link yields no object, the object is no model, or the model has
// no point for the item.
StillFrameModelPoint GameStillFrameHost::actionItemPoint(uint32_t link, int32_t item, float& x, float& y)
{
    const GameObject* object = GameObjectLink(link).object();
    if (!object)
        return StillFrameModelPoint::BROKEN;
    if (object->type() != OBJECT_MODEL)
        return StillFrameModelPoint::NOT_A_MODEL;
    const Model& model = *static_cast<const Model*>(object);
    return model.actionItemPoint(item, x, y) ? StillFrameModelPoint::FOUND : StillFrameModelPoint::NO_POINT;
}

void GameStillFrameHost::setPointerLimits(float minX, float minY, float maxX, float maxY)
{
    input_.virtualDevices().cursor().setLimits(minX, minY, maxX, maxY);
}

} // namespace kv
