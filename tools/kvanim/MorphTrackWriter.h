// Writers of lip-sync tracks from one table of frames: the .lip file the
// game reads and the .trk text it imports, so that a test can check the
// import against the file made from the same frames. The stored rate, step
// and frame count can be set apart from the table, so tests can write files
// a reader must refuse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class DataStream;

struct MorphFrameTable {
    // Samples a second: numerator / denominator.
    int32_t numerator = 22050;
    int32_t denominator = 256;
    // The data's columns; a column named like a channel ("A", "MBP", ...,
    // any case) feeds it, others are skipped.
    std::vector<std::string> columns;
    // One row a frame, a value a column (a short row leaves the rest 0).
    std::vector<std::vector<float>> rows;

    // Stored in place of what the table gives.
    std::optional<double> rate;
    std::optional<double> frameStep;
    std::optional<int32_t> frameCount;
};

// Seconds the table's frames last at its rate.
double morphTableSeconds(const MorphFrameTable& table);

// The .lip body: rate, step, frame count and eight weights a frame, in the
// channels' order. Bytes written or negative.
[[nodiscard]] int32_t writeLipFile(DataStream& out, const MorphFrameTable& table);

// The .trk text: [common] with the rate, [channels] a column a line, and
// [data] a TAB-separated row a line.
std::string morphTrackText(const MorphFrameTable& table);

// The .lip file of a .trk text, read as the game imports it; "" when
// written, else what was wrong.
std::string lipFromTrackText(const std::string& text, DataStream& out);

} // namespace kv
