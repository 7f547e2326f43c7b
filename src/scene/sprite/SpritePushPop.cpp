// A sprite joining and leaving its resource's render context, with the
// textures of its shown elements.
#include "scene/Sprite.h"

#include "core/log/Logger.h"
#include "scene/sprite/SpriteContexts.h"
#include "scene/sprite/SpriteHost.h"

namespace kv {

bool Sprite::push()
{
    const char* instance = instanceName_.c_str();
    if (pushed())
        return logger().error("Can't push object [%s] twice", instance);
    if (!visible())
        return logger().error("Can't push invisible sprite: push only at visible phase");
    if (!host_)
        return logger().error("Can't push sprite [%s] (%s): render context locked", instance,
            GameObject::name().c_str());
    // Textures follow the pushed bit: a sprite its context refused registers
    // none, or its next pop would never let them go.
    if (!host_->spriteContexts().addInstance(data_, *this))
        return false;
    bool result = true;
    for (const auto& state : elements_) {
        if (!state->shown())
            continue;
        if (!state->registerTexture()) {
            logger().error(" Can't push  %i element from sprite [%s]", state->index, instance);
            result = false;
        }
    }
    return result;
}

bool Sprite::pop(bool unload)
{
    const char* instance = instanceName_.c_str();
    if (!pushed())
        return logger().error("Can't pop sprite [%s]: push first", instance);
    ownerFlags &= ~FLAG_POP_CLEARED;
    bool result = host_ && host_->spriteContexts().removeInstance(data_, *this);
    for (const auto& state : elements_) {
        if (!state->shown())
            continue;
        if (!state->unregisterTexture(unload)) {
            logger().error(" Can't pop %i element from sprite [%s]", state->index, instance);
            result = false;
        }
    }
    return result;
}

} // namespace kv
