/*
 * Keeps the list of one resource's pushed sprites, without owning them, and works out from the
 * host's camera and their visible bits whether the render queue should count them as shown.
 */
#include "scene/sprite/SpriteContext.h"

#include "scene/CameraCoreRecord.h"
#include "scene/Sprite.h"
#include "scene/sprite/SpriteHost.h"

#include <algorithm>

namespace kv {

bool SpriteContext::isVisible() const
{
    int32_t kind = host_.cameraKind();
    if (kind == SpriteHost::NO_CAMERA)
        return false;
    // The mode's kind is looked up once, so anything but a screen camera there ends in false.
    if (kind == CK_FOLLOW_MODE)
        kind = host_.modeCameraKind();
    if (kind != CK_SCREEN)
        return false;
    return std::any_of(instances_.begin(), instances_.end(), [](const Sprite* sprite) { return sprite->visible(); });
}

bool SpriteContext::addInstance(Sprite& sprite)
{
    if (std::find(instances_.begin(), instances_.end(), &sprite) != instances_.end())
        return false;
    instances_.push_back(&sprite);
    return true;
}

bool SpriteContext::removeInstance(Sprite& sprite)
{
    const auto found = std::find(instances_.begin(), instances_.end(), &sprite);
    // Order is not kept: removing the first of A, B, C leaves C, B.
    if (found == instances_.end())
        return false;
    *found = instances_.back();
    instances_.pop_back();
    return true;
}

} // namespace kv
