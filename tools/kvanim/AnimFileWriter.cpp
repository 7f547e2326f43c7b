/*
 * Serialises in-memory images of animation and tracker map files, field by field, into a stream.
 * Each file writer walks its image in stored order through one FieldWriter, checks no write on the
 * way and returns that writer's result at the end. Lists are preceded by a count that may be
 * overridden without changing the items that follow. The small builders prepare events and map
 * entries for those images, and the text parsers use them too.
 */
#include "kvanim/AnimFileWriter.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

// N is 3 for translation and scale and 4 for rotation; channels carry only key indexes, and the
// keys themselves follow after all tracks.
template <size_t N>
void writeChannels(FieldWriter& out, const std::array<AnimKeyChannel, N>& channels)
{
    for (const AnimKeyChannel& channel : channels)
        out(channel.startFrame)(channel.firstKey)(channel.lastKey);
}

// An override of 0 is kept as 0; only an unset count falls back to the list's size.
template <typename T>
uint32_t storedCount(const std::optional<uint32_t>& count, const std::vector<T>& items)
{
    return count.value_or(static_cast<uint32_t>(items.size()));
}

} // namespace

int32_t writeAnimFile(DataStream& stream, const AnimFileImage& image)
{
    FieldWriter out(stream);
    out(image.frameCount)(image.flags)(storedCount(image.trackCount, image.tracks));
    for (const AnimTrackImage& track : image.tracks) {
        writeChannels(out, track.translation);
        writeChannels(out, track.rotation);
        writeChannels(out, track.scale);
        out(track.reserved)(track.firstFrame)(track.lastFrame);
        out(track.nameLength.value_or(static_cast<uint16_t>(track.name.size())));
        out.bytes(track.name.data(), static_cast<int32_t>(track.name.size()));
        out(track.value);
    }
    out(storedCount(image.keyCount, image.keys));
    for (const float key : image.keys)
        out(key);
    out(storedCount(image.poseCount, image.poses));
    for (const PoseMatrix& pose : image.poses)
        out(pose);
    out(storedCount(image.eventCount, image.events));
    for (const AnimEvent& event : image.events)
        out.bytes(event.text.data(), AnimEvent::TEXT_BYTES)(event.fromFrame)(event.toFrame);
    // Both particle lists have the same layout, so one loop writes them; comparing the list's
    // address picks the count override that belongs to it.
    for (const auto* spots : {&image.particleSpots, &image.secondSpots}) {
        out(storedCount(spots == &image.particleSpots ? image.spotCount : image.secondSpotCount, *spots));
        for (const KvModelParticle& spot : *spots)
            out.part([&spot](DataStream& body) { return spot.write(body); });
    }
    return out.result();
}

std::string animEventLine(int32_t from, int32_t to, const std::string& text)
{
    return std::to_string(from) + ".." + std::to_string(to) + " " + text + "\n";
}

int32_t writeAnimMapFile(DataStream& stream, const AnimMapImage& image)
{
    FieldWriter out(stream);
    out(image.count.value_or(static_cast<int32_t>(image.entries.size())));
    for (const TrackerMapEntry& entry : image.entries) {
        out.bytes(entry.boneName.data(), TrackerMapEntry::NAME_BYTES);
        for (const float weight : entry.weight)
            out(weight);
    }
    return out.result();
}

TrackerMapEntry makeTrackerMapEntry(const std::string& boneName, const std::array<float, 5>& weight)
{
    TrackerMapEntry entry;
    // Copies at most 127 bytes; the bytes after the name stay as the new entry had them.
    std::memcpy(entry.boneName.data(), boneName.data(), std::min<size_t>(boneName.size(), 127));
    entry.weight = weight;
    return entry;
}

AnimEvent makeAnimEvent(const std::string& text, int32_t from, int32_t to)
{
    AnimEvent event;
    std::memcpy(event.text.data(), text.data(), std::min<size_t>(text.size(), 127));
    event.fromFrame = from;
    event.toFrame = to;
    return event;
}

} // namespace kv
