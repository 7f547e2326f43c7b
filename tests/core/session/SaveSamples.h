// Saved games made by the engine's own writer, for the save-file tests.
#pragma once

#include "core/session/SaveFile.h"
#include "core/stream/MemoryStream.h"
#include "support/ImageSamples.h"
#include "support/PackedSamples.h"
#include "support/StreamBytes.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace kv::test {

struct SaveSample {
    int32_t width = 48;
    int32_t height = 40;
    std::string state = compressible(600) + noise(600);
    std::u16string displayName = u"Lighthouse, evening";
    double gameTime = 1234.5;
};

// The whole file writeSave makes of the sample ("" when it failed).
inline std::string saveFileBytes(const SaveSample& sample)
{
    SaveHeader header;
    header.image = imageOf(sample.width, sample.height, 3, patternPixels(sample.width, sample.height, 3));
    header.gameTime = sample.gameTime;
    MemoryStream out;
    if (SaveFile::writeSave(out, header, memoryStreamOf(sample.state), sample.displayName) != SAVE_WRITE_OK)
        return {};
    return contentsOf(out);
}

inline uint32_t u32At(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

inline void putU32At(std::string& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

} // namespace kv::test
