// libFuzzer's mutator: its own mutations, and for the targets that read Ogg
// files (sounds and movies) every whole page found in the result gets its
// checksum again. Without that nearly every mutant fails the page checksum
// and is dropped by the Ogg reader before a codec sees it. The other targets
// keep libFuzzer's mutations as they are.
#include "FuzzTargetChoice.h"

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr size_t PAGE_HEADER_BYTES = 27;
constexpr size_t SEGMENT_COUNT_AT = 26;

// Sets the checksum of every whole page that starts with the capture pattern.
void fixPageChecksums(uint8_t* data, size_t size)
{
    size_t at = 0;
    while (at + PAGE_HEADER_BYTES <= size) {
        if (std::memcmp(data + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t segments = data[at + SEGMENT_COUNT_AT];
        const size_t headerBytes = PAGE_HEADER_BYTES + segments;
        if (at + headerBytes > size) {
            ++at;
            continue;
        }
        size_t bodyBytes = 0;
        for (size_t i = 0; i < segments; ++i)
            bodyBytes += data[at + PAGE_HEADER_BYTES + i];
        if (at + headerBytes + bodyBytes > size) {
            ++at;
            continue;
        }
        ogg_page page{data + at, static_cast<long>(headerBytes), data + at + headerBytes,
                      static_cast<long>(bodyBytes)};
        ogg_page_checksum_set(&page);
        at += headerBytes + bodyBytes;
    }
}

bool readsOggPages(const kv::fuzz::FuzzTarget* target)
{
    if (!target || !target->name)
        return false;
    const std::string_view name = target->name;
    return name == "ogg_sound" || name == "theora_movie";
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (readsOggPages(kv::fuzz::chosenTarget()))
        fixPageChecksums(data, size);
    return size;
}
