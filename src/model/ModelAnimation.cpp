/*
 * Saves and restores the animation player's record. write and read go through the same fields in
 * the same order, ending with one part for each channel, so a change to one needs the same change
 * to the other. Channels are written with no idle items or instances, but reading steps over any
 * that a record holds, checking lengths against the bytes left.
 */
#include "model/ModelAnimation.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>

namespace kv {

namespace {

// A queued idle item and the body of a saved animation instance, as stored.
constexpr int32_t IDLE_ITEM_BYTES = 184;
// Comes to 180 bytes plus the blender header's record; the name and its length come before it and
// are not counted.
constexpr int32_t INSTANCE_BODY_BYTES = 56 + BlenderHeader::RECORD_SIZE + 4 + 4 + 8 + 104 + 4;
constexpr int32_t MAX_ANIMATION_NAME = 127;

// Reads n bytes and drops them, refusing a length beyond what is left.
void skipStored(FieldReader& fields, int64_t n, DataStream& in)
{
    if (fields.failed())
        return;
    if (n < 0 || n > in.size() - in.tell()) {
        // A part returning -1 puts the failure into fields, where the callers' failed() checks
        // find it.
        fields.part([](DataStream&) { return -1; });
        return;
    }
    std::array<char, 256> scratch {};
    while (n > 0 && !fields.failed()) {
        // Skips in pieces of at most 256 bytes: 600 bytes go as 256, 256 and 88.
        const int32_t step = static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(scratch.size())));
        fields.bytes(scratch.data(), step);
        n -= step;
    }
}

int32_t writeChannel(DataStream& out, const ModelAnimation::Channel& channel)
{
    FieldWriter fields(out);
    fields(channel.remaining).record(channel.envelope)(channel.index);
    // No idle items, no instances.
    fields(channel.idleFlags)(uint32_t {0})(uint32_t {0});
    return fields.result();
}

int32_t readChannel(DataStream& in, ModelAnimation::Channel& channel)
{
    FieldReader fields(in, "animation channel");
    ModelAnimation::Channel read;
    uint32_t idleCount = 0;
    fields(read.remaining).record(read.envelope)(read.index)(read.idleFlags)(idleCount);
    // Widened before multiplying: 23342214 items take 4294967376 bytes, which 32 bits would wrap
    // to 80 and so slip past the length check.
    skipStored(fields, static_cast<int64_t>(idleCount) * IDLE_ITEM_BYTES, in);
    uint32_t instances = 0;
    fields(instances);
    // A count too large for the data ends the loop as soon as a read fails.
    for (uint32_t i = 0; i < instances && !fields.failed(); ++i) {
        uint16_t nameLength = 0;
        fields(nameLength);
        if (!fields.failed() && nameLength > MAX_ANIMATION_NAME) {
            fields.part([](DataStream&) { return -1; });
            break;
        }
        skipStored(fields, nameLength, in);
        // An entry with an empty name is its two length bytes alone, with no body after it.
        if (nameLength > 0)
            skipStored(fields, INSTANCE_BODY_BYTES, in);
    }
    // The channel changes only once its whole record was read.
    if (!fields.failed())
        channel = read;
    return fields.result();
}

} // namespace

int32_t ModelAnimation::write(DataStream& out) const
{
    FieldWriter fields(out);
    // The flag takes four bytes, the last three zero; read looks at the first alone and takes any
    // nonzero value as true.
    const std::array<uint8_t, 4> active {static_cast<uint8_t>(rootMotionActive ? 1 : 0), 0, 0, 0};
    fields(flags).bytes(active.data(), 4);
    for (const float value : rootMotion)
        fields(value);
    fields(skeletonFlags);
    fields(headTracker.flags)(headTracker.target[0])(headTracker.target[1])(headTracker.target[2]);
    fields(headTracker.hasTarget)(headTracker.outsideDialog);
    for (const Channel& channel : channels)
        fields.part([&channel](DataStream& stream) { return writeChannel(stream, channel); });
    return fields.result();
}

int32_t ModelAnimation::read(DataStream& in)
{
    FieldReader fields(in, "model animation");
    std::array<uint8_t, 4> active {};
    // These fields go straight into the members, so a read that fails later can leave them already
    // changed.
    fields(flags).bytes(active.data(), 4);
    rootMotionActive = active[0] != 0;
    for (float& value : rootMotion)
        fields(value);
    fields(skeletonFlags);
    // The skeleton is rebuilt and rebound before it is used again.
    if (!fields.failed())
        skeletonFlags |= SKELETON_ORDER_STALE;
    fields(headTracker.flags)(headTracker.target[0])(headTracker.target[1])(headTracker.target[2]);
    fields(headTracker.hasTarget)(headTracker.outsideDialog);
    for (Channel& channel : channels)
        fields.part([&channel](DataStream& stream) { return readChannel(stream, channel); });
    return fields.result();
}

void ModelAnimation::release()
{
    // Back to defaults, with index -1 and no time remaining. The rootMotion values stay, but are
    // no longer pending once the flag below is cleared.
    channels = {};
    rootMotionActive = false;
}

} // namespace kv
