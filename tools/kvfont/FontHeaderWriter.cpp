#include "kvfont/FontHeaderWriter.h"

namespace kv {
namespace {

template <size_t N>
int32_t writeTable(DataStream& out, const std::vector<std::array<uint8_t, N>>& records, int32_t& total)
{
    const int32_t count = static_cast<int32_t>(records.size());
    int32_t result = out.writeValue(count);
    if (result < 0)
        return result;
    total += result;
    for (const auto& record : records) {
        result = out.write(record.data(), static_cast<int32_t>(N));
        if (result < 0)
            return result;
        total += result;
    }
    return total;
}

} // namespace

int32_t writeFontHeader(DataStream& out, const FontHeaderImage& image)
{
    int32_t total = 0;
    for (const uint32_t field : {image.magic, static_cast<uint32_t>(image.value1), static_cast<uint32_t>(image.value2),
                                 static_cast<uint32_t>(image.value3), static_cast<uint32_t>(image.value4)}) {
        const int32_t result = out.writeValue(field);
        if (result < 0)
            return result;
        total += result;
    }
    if (const int32_t result = writeTable(out, image.records32, total); result < 0)
        return result;
    return writeTable(out, image.records16, total);
}

} // namespace kv
