#include "scene/Scene.h"

#include "core/log/Logger.h"

namespace kv {

bool Scene::push()
{
    if (pushed_)
        return logger().error("Can't push scene [%s]: Already on stack", name_.c_str());
    pushed_ = true;
    return true;
}

bool Scene::pop()
{
    pushed_ = false;
    return true;
}

} // namespace kv
