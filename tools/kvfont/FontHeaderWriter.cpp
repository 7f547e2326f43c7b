/*
 * Writes a font header: five 32-bit fields, then two tables of fixed-size records. One running
 * total goes through every step, counting bytes until a step fails and holding that step's
 * negative result from then on.
 */
#include "kvfont/FontHeaderWriter.h"

#include "core/stream/ExactIo.h"

namespace kv {
namespace {

// Adds a whole-or-nothing write's result to `total`; false at the first
// failed or short one, whose result then stands in `total`.
bool add(int32_t& total, int32_t result)
{
    if (result < 0) {
        total = result;
        return false;
    }
    total += result;
    return true;
}

template <size_t N>
bool writeTable(DataStream& out, const std::vector<std::array<uint8_t, N>>& records, int32_t& total)
{
    // The count goes first and is written for an empty table too.
    const int32_t count = static_cast<int32_t>(records.size());
    if (!add(total, writeExactValue(out, count)))
        return false;
    for (const auto& record : records) {
        if (!add(total, writeExact(out, record.data(), static_cast<int32_t>(N))))
            return false;
    }
    return true;
}

} // namespace

int32_t writeFontHeader(DataStream& out, const FontHeaderImage& image)
{
    int32_t total = 0;
    // The casts give the list one element type and keep the bits, so -1 is stored as FFFFFFFF.
    for (const uint32_t field : {image.magic, static_cast<uint32_t>(image.value1), static_cast<uint32_t>(image.value2),
                                 static_cast<uint32_t>(image.value3), static_cast<uint32_t>(image.value4)}) {
        if (!add(total, writeExactValue(out, field)))
            return total;
    }
    // After a failure the second table must be skipped, or its bytes would be added to the error
    // code.
    if (writeTable(out, image.records32, total))
        writeTable(out, image.records16, total);
    return total;
}

} // namespace kv
