#include "core/resource/kinds/LightSetLibrary.h"

#include "core/log/Logger.h"

namespace kv {

LightSetLibrary::LightSetLibrary(ResourceContext& context) : DataManager(context, dataManagerInfo(DATA_LIGHT_SETS)) {}

int32_t LightSetLibrary::readResource(DataStream& stream, const char* name, int32_t mode)
{
    (void)stream;
    (void)name;
    (void)mode;
    logger().error("This resource (LSL) loaded at request base only");
    return -1;
}

bool LightSetLibrary::preload()
{
    releaseAll();
    return true;
}

void LightSetLibrary::releaseAll()
{
    sets_.clear();
}

} // namespace kv
