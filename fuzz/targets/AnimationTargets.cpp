// Animation files: the .ani4 body, the .events text and the .amap tracker
// map, read as the animation managers read them. What a reader takes is
// then used the way playing does: every keyed channel sampled over the
// track's frames (its key must lie in the pool), the root pose, the track
// and entry lookups by name.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "kvanim/AnimFileWriter.h"
#include "kvanim/AnimSource.h"
#include "model/anim/AnimationMapData.h"
#include "model/anim/KvAnimData.h"

#include <algorithm>
#include <memory>
#include <string>

namespace kv::fuzz {
namespace {

// Two tracks over shared keys, stored and text events, a loop.
constexpr const char* FUZZ_ANIMATION_SOURCE = R"(
frames 4
loop
bone root
move 0 0 0 0
move 1 0.5 0 0
move 2 1 0 0
turn 0 0 1 0 45
scale 1 1 2 1
bone bip01 head
turn 2 1 0 0 20
turn 3 1 0 0 30
event 0 3 step
event 1 2 breathe in
note 0 2 say hello
note 3 1 wave
)";

constexpr const char* FUZZ_MAP_SOURCE = R"(
entry 1 0 0 0 0.5 bip01 head
entry 1 0 0 1 0 eyel
entry 1 0 0 1 0 eyer
entry 0 1 1 1 1 bip01 spine
)";

// Samples every keyed channel at every frame the track covers (a few
// beyond, capped), as the players do.
void playAnimation(const KvAnimData& data)
{
    constexpr uint32_t MAX_FRAMES = 64;
    const bool sorted = std::is_sorted(data.tracks.begin(), data.tracks.end(),
                                       [](const AnimBoneTrack& a, const AnimBoneTrack& b) { return a.nameView() < b.nameView(); });
    const int32_t frames = static_cast<int32_t>(std::min(data.frameCount, MAX_FRAMES));
    for (const AnimBoneTrack& track : data.tracks) {
        if (sorted && data.findTrack(track.nameView()) < 0)
            __builtin_trap();
        for (int32_t frame = -1; frame <= frames; ++frame) {
            const int32_t local = track.localFrame(frame);
            for (const AnimKeyChannel& channel : track.channels) {
                if (!channel.hasKeys())
                    continue;
                const int32_t key = channel.keyAt(local);
                if (key < 0 || static_cast<size_t>(key) >= data.keys.size())
                    __builtin_trap();
                (void)data.channelValue(channel, local, 0.0f);
            }
        }
    }
    PoseMatrix pose;
    (void)data.rootPose(pose, true);
}

void checkEvents(const KvAnimData& data)
{
    for (const AnimEvent& event : data.events) {
        if (std::find(event.text.begin(), event.text.end(), '\0') == event.text.end())
            __builtin_trap();
    }
}

} // namespace

void fuzzAnimationFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvAnimData> data;
    if (KvAnimData::load(data, "fuzz", stream, nullptr) < 0 || !data)
        return;
    playAnimation(*data);
    checkEvents(*data);
    data->release();
}

void fuzzAnimationEvents(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    KvAnimData data;
    data.addEventLines(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
    checkEvents(data);
}

void fuzzAnimationMap(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    AnimationMapData map;
    if (map.read(stream, "fuzz") < 0)
        return;
    for (const TrackerMapEntry& entry : map.entries) {
        if (entry.nameView().size() >= TrackerMapEntry::NAME_BYTES)
            __builtin_trap();
        (void)map.findEntry(entry.nameView());
        for (int32_t mask = 0; mask < TrackerMapEntry::WEIGHT_COUNT; ++mask)
            (void)entry.masks(mask);
    }
}

int32_t writeAnimationSeed(DataStream& out)
{
    const AnimSourceResult source = parseAnimSource(FUZZ_ANIMATION_SOURCE);
    return source.error.empty() ? writeAnimFile(out, source.animation) : -1;
}

int32_t writeAnimationEventsSeed(DataStream& out)
{
    const AnimSourceResult source = parseAnimSource(FUZZ_ANIMATION_SOURCE);
    if (!source.error.empty())
        return -1;
    return out.write(source.events.data(), static_cast<int32_t>(source.events.size()));
}

int32_t writeAnimationMapSeed(DataStream& out)
{
    const AnimMapSourceResult source = parseAnimMapSource(FUZZ_MAP_SOURCE);
    return source.error.empty() ? writeAnimMapFile(out, source.map) : -1;
}

} // namespace kv::fuzz
