// Writers of the animation files: .ani4 bodies, .events texts and .amap
// tracker maps. Every count, name length and key index is a field of the
// image, so tests can write files a reader must refuse.
#pragma once

#include "core/math/PoseMatrix.h"
#include "model/anim/AnimationMapData.h"
#include "model/anim/KvAnimData.h"
#include "model/data/KvModelParticle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class DataStream;

struct AnimTrackImage {
    std::array<AnimKeyChannel, 3> translation {};
    std::array<AnimKeyChannel, 4> rotation {};
    std::array<AnimKeyChannel, 3> scale {};
    int32_t reserved = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    std::string name;
    // The stored name length; the name's own length when unset. The name's
    // bytes are written whole whatever the length says.
    std::optional<uint16_t> nameLength;
    uint16_t value = 0;
};

struct AnimFileImage {
    uint32_t frameCount = 0;
    uint32_t flags = 0;
    std::vector<AnimTrackImage> tracks;
    std::vector<float> keys;
    std::vector<PoseMatrix> poses;
    std::vector<AnimEvent> events;
    std::vector<KvModelParticle> particleSpots;
    std::vector<KvModelParticle> secondSpots;
    // Stored counts in place of the lists' sizes, for hostile files.
    std::optional<uint32_t> trackCount, keyCount, poseCount, eventCount, spotCount, secondSpotCount;
};

// Bytes written or negative.
int32_t writeAnimFile(DataStream& stream, const AnimFileImage& image);

// One .events line: "<from>..<to> <text>".
std::string animEventLine(int32_t from, int32_t to, const std::string& text);

struct AnimMapImage {
    // Written in this order; the reader expects them sorted by name.
    std::vector<TrackerMapEntry> entries;
    std::optional<int32_t> count;
};

int32_t writeAnimMapFile(DataStream& stream, const AnimMapImage& image);

// An entry with its name cut to 127 bytes.
TrackerMapEntry makeTrackerMapEntry(const std::string& boneName, const std::array<float, 5>& weight);
AnimEvent makeAnimEvent(const std::string& text, int32_t from, int32_t to);

} // namespace kv
