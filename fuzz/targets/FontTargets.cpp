// Font headers (.font4).
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/resource/KvFontHandler.h"

namespace kv::fuzz {

void fuzzFontHeader(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvFontHandler> font;
    if (KvFontHandler::create(stream, font) < 0 || !font)
        return;
    font->releaseHeader("fuzz");
}

} // namespace kv::fuzz
