#include "model/ModelControllerSlot.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cstdio>

namespace kv {

bool ModelControllerSlot::follow2model(const std::string& target, float speed, float distance)
{
    char line[192];
    (void)std::snprintf(line, sizeof(line), "follow2model %s %.2f %.2f", target.c_str(), static_cast<double>(speed),
        static_cast<double>(distance));
    call(line);
    if (refuseFollow)
        return false;
    moving_ = true;
    return true;
}

std::string ModelControllerSlot::getState(const std::string&) const
{
    logger().error("Controller NOT support getCUrrentState()");
    return {};
}

int32_t ModelControllerSlot::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(static_cast<int32_t>(type_))(uint32_t {0});
    return fields.result();
}

int32_t ModelControllerSlot::read(DataStream& in)
{
    FieldReader fields(in, "model controller");
    int32_t stored = 0;
    uint32_t reserved = 0;
    fields(stored)(reserved);
    if (fields.failed())
        return fields.result();
    if (stored != static_cast<int32_t>(type_)) {
        logger().error("Model controller record of type %i read into a controller of type %i", stored,
            static_cast<int32_t>(type_));
        return -1;
    }
    calls_.clear();
    return fields.result();
}

} // namespace kv
