#include "scene/SceneSky.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

int32_t SceneSky::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(cloudOffset[0])(cloudOffset[1])(flags)(weather)(timeOfDay);
    return out.result();
}

int32_t SceneSky::read(DataStream& stream)
{
    SceneSky loaded;
    FieldReader in(stream, "scene sky");
    in(loaded.cloudOffset[0])(loaded.cloudOffset[1])(loaded.flags)(loaded.weather)(loaded.timeOfDay);
    if (in.failed())
        return in.result();
    loaded.flags &= ~(FLAG_REGISTERED | FLAG_PUSHED);
    *this = loaded;
    return in.result();
}

} // namespace kv
