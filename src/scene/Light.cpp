#include "scene/Light.h"

#include "core/log/Logger.h"

namespace kv {

bool Light::rename(const std::string& name, const Light* holder)
{
    if (name == instanceName_)
        return true;
    if (holder && holder != this) {
        logger().error("Light with name [%s] already exist in this scene", name.c_str());
        return false;
    }
    instanceName_ = name.substr(0, MAX_NAME);
    return true;
}

} // namespace kv
