#include "scene/ObjectRepository.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"

namespace kv {

int32_t ObjectRepository::write(DataStream&) const
{
    return 0;
}

int32_t ObjectRepository::read(DataStream& in)
{
    if (in.tell() < in.size())
        return logger().error(" Invalid game object type. Load stream corrupted") ? 0 : -1;
    return 0;
}

} // namespace kv
