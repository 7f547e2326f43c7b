/*
 * Saves and loads a camera's two visibility flags, followed by three list counts that must be
 * zero. Reading fills a temporary record and copies it over the target only once the checks have
 * passed, so a refused stream leaves the old flags in place.
 */
#include "scene/PVSDataRecord.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

int32_t PVSDataRecord::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(outside)(valid)(int32_t{0})(int32_t{0})(int32_t{0});
    return out.result();
}

int32_t PVSDataRecord::read(DataStream& stream)
{
    PVSDataRecord loaded;
    int32_t areas = 0;
    int32_t portals = 0;
    int32_t current = 0;
    FieldReader in(stream, "camera visibility data");
    in(loaded.outside)(loaded.valid)(areas);
    // Each count is read only after a zero one, since a filled list would put its entries next;
    // with 3 areas the error reports 3, 0, 0.
    if (!in.failed() && areas == 0)
        in(portals);
    if (!in.failed() && areas == 0 && portals == 0)
        in(current);
    if (in.failed())
        return in.result();
    if (areas != 0 || portals != 0 || current != 0) {
        logger().error("Can't read camera visibility data: %d areas, %d portals, %d current areas in a scene without "
                       "areas",
                       areas, portals, current);
        return -1;
    }
    *this = loaded;
    return in.result();
}

} // namespace kv
