// Lip-sync tracks for tests, made by kvanim's writers from one table of
// frames: the .lip bytes, the .trk text, and the readers run over them.
#pragma once

#include "core/stream/MemoryStream.h"
#include "kvanim/MorphTrackWriter.h"
#include "model/anim/MorphTrack.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv::test {

inline std::string lipBytes(const MorphFrameTable& table)
{
    MemoryStream out;
    EXPECT_GE(writeLipFile(out, table), 0);
    return contentsOf(out);
}

inline int32_t readLipBytes(const std::string& bytes, std::unique_ptr<KvMorphAnimationDataInstance>& out)
{
    MemoryStream stream = memoryStreamOf(bytes);
    return KvMorphAnimationDataInstance::create(stream, out);
}

// `rows` frames of the channels A and E, rising from 0 by 0.1 a frame and
// falling from 1, over the table's rate.
inline MorphFrameTable risingTable(int32_t rows, int32_t numerator = 22050, int32_t denominator = 256)
{
    MorphFrameTable table;
    table.numerator = numerator;
    table.denominator = denominator;
    table.columns = {"A", "E"};
    for (int32_t i = 0; i < rows; ++i)
        table.rows.push_back({0.1f * static_cast<float>(i), 1.0f - 0.1f * static_cast<float>(i)});
    return table;
}

// The track a table's .lip bytes read as; null when refused.
inline std::unique_ptr<KvMorphAnimationDataInstance> trackOf(const MorphFrameTable& table)
{
    std::unique_ptr<KvMorphAnimationDataInstance> track;
    EXPECT_GE(readLipBytes(lipBytes(table), track), 0);
    return track;
}

} // namespace kv::test
