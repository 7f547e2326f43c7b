/*
 * Saves the registry as three zero counts and, on reading, accepts nothing else. A failed read
 * gives the reader's own result, a non-zero count a logged error and -1.
 */
#include "scene/ScenePVSRecord.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

int32_t ScenePVSRecord::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(int32_t{0})(int32_t{0})(int32_t{0});
    return out.result();
}

int32_t ScenePVSRecord::read(DataStream& stream)
{
    // The order matches write; the names serve only the error message.
    static constexpr const char* WHAT[] = {"area", "portal", "registration slot"};
    FieldReader in(stream, "visibility registry");
    for (const char* what : WHAT) {
        int32_t count = 0;
        in(count);
        // Tested before the count, which starts at 0 and could pass for a valid one after a failed
        // read.
        if (in.failed())
            return in.result();
        if (count != 0) {
            logger().error("Can't read visibility registry: %s count %d in a scene without areas", what, count);
            return -1;
        }
    }
    return in.result();
}

} // namespace kv
