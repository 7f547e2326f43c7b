// A lip-sync track: eight channel weights a frame, sampled evenly over the
// length of one spoken line. Read from its .lip file when the track's header
// is first needed, or made from an editable .trk text; never changed after.
#pragma once

#include "core/resource/ResourceData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kv {

class DataStream;

// The mouth shapes, in channel order; channel i drives morph weight i.
inline constexpr std::array<const char*, 8> MORPH_CHANNEL_NAMES{"A", "Z", "U", "TH", "E", "MBP", "VF", "SH"};
inline constexpr size_t MORPH_CHANNEL_COUNT = MORPH_CHANNEL_NAMES.size();

using MorphFrame = std::array<float, MORPH_CHANNEL_COUNT>;
static_assert(sizeof(MorphFrame) == 32);

class KvMorphAnimationDataInstance final : public ResourceData {
public:
    // 1 / length in seconds.
    double rate = 0.0;
    // 1 / frame count.
    double frameStep = 0.0;
    std::vector<MorphFrame> frames;

    // The resource's header reader.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvMorphAnimationDataInstance>& out);

    // The .lip body; bytes read or negative. A track without frames, with
    // more frames than the stream holds or with a rate that is not a finite
    // positive number is refused (logged) before anything is kept.
    [[nodiscard]] int32_t read(DataStream& stream);
    // The .lip body; bytes written or negative.
    [[nodiscard]] int32_t write(DataStream& stream) const;

    // Seconds; 0 for a track without a usable rate.
    double length() const { return rate > 0.0 ? 1.0 / rate : 0.0; }
    // The weights at `e` (0 at the start, 1 at the end): the two frames
    // around it blended. At 1 and beyond the line is over: all 0.
    void evaluate(double e, MorphFrame& out) const;

    void releaseHeader(const char* name) override;
};

// Parses a .trk text into `out` (which is changed only on success). Lines are
// compared in lower case; a failure is logged with its line.
[[nodiscard]] bool parseTrackText(std::string_view text, KvMorphAnimationDataInstance& out);

} // namespace kv
