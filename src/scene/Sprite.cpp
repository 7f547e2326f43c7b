/*
 * Stores the requested visibility and logs it, even when nothing changes.
 */
#include "scene/Sprite.h"

#include "core/log/Logger.h"

namespace kv {

bool Sprite::setVisible(bool visible)
{
    visible_ = visible;
    logger().info("%s sprite %s", visible ? "Show" : "Hide", name().c_str());
    return true;
}

} // namespace kv
