// Animation files for tests, made by kvanim's writer: an image from a text
// description, its bytes, and the reader run over them.
#pragma once

#include "core/stream/MemoryStream.h"
#include "kvanim/AnimFileWriter.h"
#include "kvanim/AnimSource.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv::test {

inline AnimFileImage animImage(const std::string& text)
{
    AnimSourceResult source = parseAnimSource(text);
    EXPECT_EQ(source.error, "");
    return std::move(source.animation);
}

inline std::string animBytes(const AnimFileImage& image)
{
    MemoryStream out;
    EXPECT_GE(writeAnimFile(out, image), 0);
    return contentsOf(out);
}

inline std::string animMapBytes(const AnimMapImage& image)
{
    MemoryStream out;
    EXPECT_GE(writeAnimMapFile(out, image), 0);
    return contentsOf(out);
}

// The reader over the bytes, without an .events file; its result.
inline int32_t readAnimBytes(const std::string& bytes, std::unique_ptr<KvAnimData>& out, const char* name = "walk")
{
    MemoryStream stream = memoryStreamOf(bytes);
    return KvAnimData::load(out, name, stream, nullptr);
}

// Two tracks over shared keys, an event, and a looped length of 3 frames.
inline const char* const WALK_SOURCE = "frames 3\n"
                                       "loop\n"
                                       "bone root\n"
                                       "move 0 10 0 0\n"
                                       "move 1 11 0 0\n"
                                       "move 2 12 0 0\n"
                                       "turn 0 0 0 1 90\n"
                                       "scale 0 2 2 2\n"
                                       "bone bip01 head\n"
                                       "turn 1 1 0 0 30\n"
                                       "event 0 2 step\n";

} // namespace kv::test
