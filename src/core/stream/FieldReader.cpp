#include "core/stream/FieldReader.h"

#include "core/log/Logger.h"

namespace kv {

FieldReader& FieldReader::count(int32_t& n, int32_t elementSize)
{
    int32_t stored = 0;
    (*this)(stored);
    if (failed())
        return *this;
    const int64_t left = static_cast<int64_t>(stream_.size()) - stream_.tell();
    if (stored < 0 || static_cast<int64_t>(stored) * elementSize > left) {
        logger().error("Can't read %s: invalid element count %d", record_, stored);
        result_ = -1;
        return *this;
    }
    n = stored;
    return *this;
}

FieldReader& FieldReader::fail(int32_t result)
{
    logger().error("Can't read %s: stream data truncated or broken", record_);
    result_ = result;
    return *this;
}

} // namespace kv
