// The model's places in its scene's shadow lists: a caster, a receiver, or
// both, from push to pop.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"

namespace kv {

void Model::setShadowCaster(bool on)
{
    // Only a real change goes on. When setupShadowCaster finds the bit already set it calls this
    // with true again, and the early return keeps the scene from getting a second add for the same
    // model.
    if (((flags & ModelFlag::SHADOW_CASTER) != 0) == on)
        return;
    flags = on ? flags | ModelFlag::SHADOW_CASTER : flags & ~ModelFlag::SHADOW_CASTER;
    if (modelSettings().debugLines())
        logger().info("%s shadows caster [%s] (%s)", on ? "Register" : "Unregister", name().c_str(),
            dataName.c_str());
    // The flag has already changed by now, so a model without a scene still remembers that it
    // casts.
    if (!sceneHost_)
        return;
    const GameObjectLink self = GameObjectLink::fromObject(this);
    if (on)
        sceneHost_->addShadowCaster(self);
    else
        sceneHost_->removeShadowCaster(self);
}

void Model::setShadowReceiver(bool on)
{
    // The same guard as for casters, on a separate bit: a model can be in both lists, and leaving
    // one does not touch the other.
    if (((flags & ModelFlag::SHADOW_RECEIVER) != 0) == on)
        return;
    flags = on ? flags | ModelFlag::SHADOW_RECEIVER : flags & ~ModelFlag::SHADOW_RECEIVER;
    if (modelSettings().debugLines())
        logger().info("%s shadows receiver [%s] (%s)", on ? "Register" : "Unregister", name().c_str(),
            dataName.c_str());
    if (!sceneHost_)
        return;
    const GameObjectLink self = GameObjectLink::fromObject(this);
    if (on)
        sceneHost_->addShadowReceiver(self);
    else
        sceneHost_->removeShadowReceiver(self);
}

} // namespace kv
