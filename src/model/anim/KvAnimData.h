// A bone animation as the content tools compile it: the .ani4 body (frame
// count, loop flag, one key track per bone over a shared pool of key values,
// timed events, particle spots) and the events of its .events text. Read
// once when its resource header is loaded and never changed after.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/resource/ResourceData.h"
#include "model/data/KvModelParticle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kv {

class DataStream;
class ResourceDB;
class ResourceSlot;

// One component of a bone track: one key value per frame from its start
// frame on, indexing the animation's key pool.
struct AnimKeyChannel {
    int32_t startFrame = 0;
    int32_t firstKey = -1;    // -1: no keys, the component keeps its identity value
    int32_t lastKey = -1;

    bool hasKeys() const { return firstKey >= 0; }
    // The key index at a track-local frame: the first key before the start
    // frame, then one key per frame, held at the last key.
    int32_t keyAt(int32_t localFrame) const;
};
static_assert(sizeof(AnimKeyChannel) == 12 && std::is_standard_layout_v<AnimKeyChannel>);

struct AnimBoneTrack {
    static constexpr int32_t NAME_BYTES = 128;
    // The ten channels as the record keeps them.
    enum Channel : int32_t {
        TRACK_TRANSLATION_X,
        TRACK_TRANSLATION_Y,
        TRACK_TRANSLATION_Z,
        TRACK_SCALE_X,
        TRACK_SCALE_Y,
        TRACK_SCALE_Z,
        TRACK_ROTATION_X,
        TRACK_ROTATION_Y,
        TRACK_ROTATION_Z,
        TRACK_ROTATION_W,
        TRACK_CHANNEL_COUNT
    };

    std::array<AnimKeyChannel, TRACK_CHANNEL_COUNT> channels {};
    int32_t reserved = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    std::array<char, NAME_BYTES> name {};    // zero-terminated, at most 127 bytes
    uint16_t value = 0;

    std::string_view nameView() const { return name.data(); }
    // The frame counted from the track's first frame, the frame held inside
    // the frames the track covers.
    int32_t localFrame(int32_t frame) const;
};
static_assert(sizeof(AnimBoneTrack) == 264 && std::is_standard_layout_v<AnimBoneTrack>);

struct AnimEvent {
    static constexpr int32_t TEXT_BYTES = 128;
    std::array<char, TEXT_BYTES> text {};    // zero-terminated, at most 127 bytes
    int32_t fromFrame = 0;
    int32_t toFrame = 0;

    std::string_view textView() const { return text.data(); }
};
static_assert(sizeof(AnimEvent) == 136 && std::is_standard_layout_v<AnimEvent>);

class KvAnimData final : public ResourceData {
public:
    static constexpr uint32_t ANIM_LOOP = 0x1;
    static constexpr uint32_t ANIM_FLAGS_LIMIT = 16;
    // Frames run at 25 per second.
    static constexpr double FRAMES_PER_SECOND = 25.0;

    uint32_t frameCount = 0;
    uint32_t flags = 0;
    std::vector<AnimBoneTrack> tracks;    // ascending byte order of their names
    std::vector<float> keys;
    std::vector<PoseMatrix> poses;
    std::vector<AnimEvent> events;
    std::vector<KvModelParticle> particleSpots;
    std::vector<KvModelParticle> secondSpots;

    // The resource's header reader: load() under the slot's name, with the
    // .events text from the slot's packages.
    [[nodiscard]] static int32_t create(ResourceSlot& slot, DataStream& stream, std::unique_ptr<KvAnimData>& out);
    // Makes the data in `out` and reads the .ani4 body from `stream`, then,
    // when that succeeded and `files` is given, the .events text beside it
    // (whose failure leaves the animation as read).
    // Bytes read or negative; a broken file is reported under `name`.
    [[nodiscard]] static int32_t load(std::unique_ptr<KvAnimData>& out, std::string_view name, DataStream& stream,
                                      ResourceDB* files);
    // The .ani4 body; bytes read or negative. Every list is checked against
    // the bytes left before it is made, and every key channel against the
    // key pool, so a read animation never indexes outside its own data.
    [[nodiscard]] int32_t read(DataStream& stream, std::string_view name);
    // Adds the events of "<name>.events" when the packages hold it; false
    // only when the file is there and cannot be read.
    [[nodiscard]] bool readEvents(ResourceDB& files, std::string_view name);
    // Adds the events of an .events text: "<from>..<to> <text>" a line.
    void addEventLines(std::string_view text);
    // Frees the lists.
    void release();
    void releaseHeader(const char* name) override;

    // The placement of the track "root" at frame 0; false (reported when
    // `report` holds) without such a track.
    bool rootPose(PoseMatrix& out, bool report) const;
    // A key channel's value at a track-local frame, or `identity` without keys.
    float channelValue(const AnimKeyChannel& channel, int32_t localFrame, float identity) const;

    bool loops() const { return (flags & ANIM_LOOP) != 0; }
    // The track of a bone by binary search, or -1.
    int32_t findTrack(std::string_view boneName) const;
};

} // namespace kv
