#include "model/ModelMorphBlock.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <array>

namespace kv {

int32_t ModelMorphBlock::write(DataStream& out)
{
    FieldWriter fields(out);
    fields(MARKER_NONE);
    return fields.result();
}

int32_t ModelMorphBlock::read(DataStream& in)
{
    FieldReader fields(in, "model morph");
    uint32_t marker = 0;
    fields(marker);
    if (fields.failed() || marker == MARKER_NONE)
        return fields.result();
    if (marker != MARKER_MORPH) {
        logger().error("Morph save is invalid");
        return -1;
    }
    uint8_t length = 0;
    fields(length);
    std::array<char, 256> name {};
    if (length > 0)
        fields.bytes(name.data(), length);
    uint32_t flags = 0;
    double start = 0.0;
    fields(flags)(start);
    return fields.result();
}

} // namespace kv
