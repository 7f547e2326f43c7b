/*
 * Moves the record through chained field streams, with both methods naming the fields in the same
 * order.
 */
#include "ui/SceneActionInstanceRecord.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

int32_t SceneActionInstanceRecord::write(DataStream& stream) const
{
    FieldWriter out(stream);
    // Here second precedes first, unlike their declaration; swapping them would exchange the two
    // values in existing saves.
    out.string16(screen)(flags)(cursor)(second)(first);
    return out.result();
}

int32_t SceneActionInstanceRecord::read(DataStream& stream)
{
    SceneActionInstanceRecord loaded;
    FieldReader in(stream, "screen actions");
    in.string16(loaded.screen)(loaded.flags)(loaded.cursor)(loaded.second)(loaded.first);
    if (in.failed())
        return in.result();
    loaded.flags &= ~FLAG_PUSHED;
    *this = loaded;
    return in.result();
}

} // namespace kv
