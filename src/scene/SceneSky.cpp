#include "scene/SceneSky.h"

#include "core/log/Logger.h"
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
    // The two pick one of the sky data's sixteen records: nothing outside
    // them is ever read.
    if (!validWeather(loaded.weather) || !validTimeOfDay(loaded.timeOfDay)) {
        logger().error("Can't read scene sky: weather %d and time of day %d must lie in 0..3", loaded.weather,
                       loaded.timeOfDay);
        return -1;
    }
    loaded.flags &= ~(FLAG_REGISTERED | FLAG_PUSHED);
    *this = loaded;
    return in.result();
}

} // namespace kv
