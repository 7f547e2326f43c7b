/*
 * Builds a font handler from a stream: create makes the object, readHeader fills it in file order,
 * and the caller receives it only after the whole read succeeded. One running total passes through
 * every read; it counts the bytes taken until a read fails, then becomes that negative result and
 * ends the chain.
 */
#include "core/resource/KvFontHandler.h"

#include "core/log/Logger.h"

namespace kv {
namespace {

// Adds one four-byte field to `total`; false, with `total` set to the
// failure result, when the field could not be read whole.
template <typename T>
bool readField(DataStream& stream, T& value, int32_t& total)
{
    static_assert(sizeof(T) == 4);
    const int32_t result = stream.readValue(value);
    if (result < 0) {
        total = result;
        return false;
    }
    if (result != 4) {
        logger().error("Font header cut short (%i of 4 bytes of a field)", result);
        total = -1;
        return false;
    }
    total += result;
    return true;
}

// Like readField, but only a negative result counts as a failure here; the length checks are left
// to the table's own read.
template <typename T>
bool readTable(DataStream& stream, DynArray<T>& table, int32_t& total)
{
    const int32_t result = table.read(stream);
    if (result < 0) {
        total = result;
        return false;
    }
    total += result;
    return true;
}

} // namespace

int32_t KvFontHandler::create(DataStream& stream, std::unique_ptr<KvFontHandler>& out)
{
    auto handler = std::make_unique<KvFontHandler>();
    const int32_t result = handler->readHeader(stream);
    // The first table may already be filled when the second one fails, so both are freed before
    // the handler goes.
    if (result < 0) {
        handler->release();
        out.reset();
        return result;
    }
    out = std::move(handler);
    return result;
}

int32_t KvFontHandler::readHeader(DataStream& stream)
{
    int32_t total = 0;
    uint32_t magic = 0;
    if (!readField(stream, magic, total))
        return total;
    if (magic != MAGIC) {
        logger().error("Font header magic %08X is not %08X", magic, MAGIC);
        return -1;
    }
    // The order of the calls is the order in the file. The last answer can be dropped because
    // total carries the failure too. Two empty tables end at 4 + 16 + 4 + 4 = 28.
    if (readField(stream, value1, total) && readField(stream, value2, total) && readField(stream, value3, total) &&
        readField(stream, value4, total) && readTable(stream, records32, total))
        readTable(stream, records16, total);
    return total;
}

void KvFontHandler::release()
{
    records32.release();
    records16.release();
}

void KvFontHandler::releaseHeader(const char* name)
{
    (void)name;
    release();
}

} // namespace kv
