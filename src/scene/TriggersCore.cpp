/*
 * Moves the trigger links to and from a stream as one counted list, with nothing around it.
 */
#include "scene/TriggersCore.h"

namespace kv {

int32_t TriggersCore::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out.list(triggers);
    return out.result();
}

int32_t TriggersCore::read(DataStream& stream)
{
    FieldReader in(stream, "scene triggers");
    in.list(triggers);
    return in.result();
}

} // namespace kv
