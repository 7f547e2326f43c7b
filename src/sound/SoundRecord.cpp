// A sound's save record, after the header the object repository writes:
// the 64-byte 3D record, flags, volume, the own name (one length byte), the
// envelope's 81 bytes and the 24 event handlers.
#include "sound/Sound.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <algorithm>

// Field by field, found by argument-dependent lookup beside the types.
namespace kv::platform {

static void writeFields(kv::FieldWriter& out, const AudioVector& v)
{
    out(v.x)(v.y)(v.z);
}

static void readFields(kv::FieldReader& in, AudioVector& v)
{
    in(v.x)(v.y)(v.z);
}

static void writeFields(kv::FieldWriter& out, const Buffer3DParameters& p)
{
    out(kv::Sound::PARAMETERS_3D_SIZE)(p.position)(p.velocity)(p.insideConeAngle)(p.outsideConeAngle)(
        p.coneOrientation)(p.coneOutsideVolume)(p.minDistance)(p.maxDistance)(p.mode);
}

static void readFields(kv::FieldReader& in, Buffer3DParameters& p)
{
    uint32_t size = 0;
    in(size)(p.position)(p.velocity)(p.insideConeAngle)(p.outsideConeAngle)(p.coneOrientation)(p.coneOutsideVolume)(
        p.minDistance)(p.maxDistance)(p.mode);
}

} // namespace kv::platform

namespace kv {

namespace {

constexpr int32_t PARAMETERS_RECORD = 4 + 3 * 12 + 4 + 4 + 4 + 4 + 4 + 4;
static_assert(PARAMETERS_RECORD == 64);

// The part results add up; the first negative one ends the record.
int32_t addPart(int32_t total, int32_t part)
{
    return part < 0 ? part : total + part;
}

} // namespace

int32_t Sound::write(DataStream& out) const
{
    FieldWriter fields(out);
    const auto length = static_cast<uint8_t>(std::min<size_t>(name_.size(), MAX_NAME));
    // What the running game holds (connection, registration, events, muting,
    // a pending restart) is not saved: a loaded sound sets it anew, and so
    // saving a loaded game again gives the same bytes.
    const uint32_t savedFlags = flags_ & ~(SOUND_RUNTIME_FLAGS | SOUND_RESTORE);
    fields(parameters3D_)(savedFlags)(volume_)(length);
    if (fields.result() < 0)
        return fields.result();
    int32_t total = fields.result();
    if (length > 0)
        total = addPart(total, out.write(name_.data(), length) == length ? length : -1);
    if (total < 0)
        return total;
    total = addPart(total, script_->blend.write(out));
    if (total < 0)
        return total;
    return addPart(total, script_->events.write(out));
}

int32_t Sound::read(DataStream& in)
{
    platform::Buffer3DParameters parameters;
    uint32_t flags = 0;
    float volume = 0.0f;
    uint8_t length = 0;
    FieldReader fields(in, "Sound");
    fields(parameters)(flags)(volume)(length);
    if (fields.failed())
        return fields.result();
    int32_t total = fields.result();
    std::string name(length, '\0');
    if (length > 0 && in.read(name.data(), length) != length) {
        logger().error("Sound [%s]: the saved record is cut short", name_.c_str());
        return -1;
    }
    total += length;
    BlenderHeader envelope;
    const int32_t blendResult = envelope.read(in);
    if (blendResult < 0)
        return blendResult;
    total += blendResult;
    EventSlots events;
    const int32_t eventsResult = events.read(in);
    if (eventsResult < 0)
        return eventsResult;
    total += eventsResult;

    parameters3D_ = parameters;
    volume_ = volume;
    name_ = name.c_str();
    static_cast<BlenderHeader&>(script_->blend) = envelope;
    script_->events = events;
    // Connection, registration, events and muting belong to the game that
    // was saved; what this sound holds now stays.
    flags_ = (flags & ~SOUND_RUNTIME_FLAGS) | (flags_ & (SOUND_CONNECTED | SOUND_REGISTERED)) | SOUND_RESTORE;
    return total;
}

} // namespace kv
