// A sprite's saved record (its repository record body, little-endian):
// uint16 name length and the instance name, the hidden models and the hidden
// particle effects (each an int32 count and int32 links), the pose and its
// inverse (12 float32 each), the uint32 flag word, an int32 element count
// and the element records. A record is outside input: names over 127
// characters, counts the record cannot hold and an element count other than
// the model's are refused.
#include "scene/Sprite.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

namespace {

// The smallest element record: flags, index and an absent texture.
constexpr int32_t MIN_ELEMENT_RECORD = 4 + 4 + 1;

} // namespace

int32_t Sprite::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields.string16(instanceName_);
    fields.list(hiddenObjects);
    fields.list(hiddenParticles);
    fields(pose_)(inversePose_)(static_cast<uint32_t>(ownerFlags))(elementCount());
    for (const auto& state : elements_)
        fields.record(*state);
    return fields.result();
}

int32_t Sprite::read(DataStream& in)
{
    FieldReader fields(in, "Sprite");
    instanceName_.clear();
    fields.string16(instanceName_);
    hiddenObjects.clear();
    fields.list(hiddenObjects);
    hiddenParticles.clear();
    fields.list(hiddenParticles);
    uint32_t storedFlags = 0;
    int32_t count = 0;
    fields(pose_)(inversePose_)(storedFlags);
    fields.count(count, MIN_ELEMENT_RECORD);
    if (fields.failed())
        return fields.result();
    ownerFlags = static_cast<int32_t>(storedFlags) & ~FLAG_PUSHED;
    if (!setupElements(count))
        return -1;
    for (const auto& state : elements_) {
        fields.record(*state);
        if (fields.failed())
            return fields.result();
    }
    return fields.result();
}

} // namespace kv
