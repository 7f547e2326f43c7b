/*
 * Moves the trigger link list to and from a stream; the field helpers carry any failure into the
 * result.
 */
#include "scene/trigger/TriggerLinks.h"

namespace kv {

int32_t TriggerLinks::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out.list(triggers);
    return out.result();
}

int32_t TriggerLinks::read(DataStream& stream)
{
    FieldReader in(stream, "scene triggers");
    in.list(triggers);
    return in.result();
}

} // namespace kv
