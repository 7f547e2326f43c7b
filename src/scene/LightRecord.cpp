// A light's saved record: flags, name, scale, pose, texture space, colour
// multipliers, range, volume and the name of its light set.
#include "scene/Light.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/resource/kinds/LightSet.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

namespace {

// Light-set names are stored with a byte count and fill 128-byte fields.
constexpr size_t LIGHT_SET_NAME_LIMIT = 127;

} // namespace

// Refuses an overlong set name before the first byte goes out, so that failure leaves the stream
// untouched. The field order must stay the same as in read().
int32_t Light::write(DataStream& stream) const
{
    // Only the set's name is saved; no set becomes length 0, which read() turns back into none.
    const std::string setName = lightSet ? std::string(lightSet->nameView()) : std::string();
    if (setName.size() > LIGHT_SET_NAME_LIMIT) {
        logger().error("Can't save light [%s]: lightset name too long", lightName_.c_str());
        return -1;
    }
    FieldWriter out(stream);
    out(flags_).string16(lightName_)(scale)(pose_)(textureSpace_)(diffuseScale)(specularScale)(inverseRange_);
    out.part([this](DataStream& s) { return writeIntersection(s, volume.get()); });
    out(static_cast<uint8_t>(setName.size())).bytes(setName.data(), static_cast<int32_t>(setName.size()));
    return out.result();
}

// Scale, pose and the other chained members are overwritten as they are read, while flags and name
// wait in locals until everything has arrived. A failed read therefore leaves the light partly
// changed and nameless.
int32_t Light::read(DataStream& stream)
{
    FieldReader in(stream, "Light");
    lightName_.clear();
    uint32_t flags = 0;
    std::string name;
    in(flags).string16(name)(scale)(pose_)(textureSpace_)(diffuseScale)(specularScale)(inverseRange_);
    in.part([this](DataStream& s) { return readIntersection(s, volume); });
    uint8_t setLength = 0;
    in(setLength);
    if (in.failed())
        return in.result();
    if (setLength > LIGHT_SET_NAME_LIMIT) {
        logger().error("Can't load light [%s]: lightset name of %d characters", name.c_str(), setLength);
        return -1;
    }
    std::string setName(setLength, '\0');
    in.bytes(setName.data(), setLength);
    if (in.failed())
        return in.result();
    // Registration is never taken from the stream. The other bits return as saved, so a saved
    // FLAG_DATA_COPIED makes the next rebuild keep the saved data bits.
    flags_ = flags & ~FLAG_REGISTERED;
    lightName_ = name;
    lightSet = nullptr;
    if (!setName.empty() && environment_)
        lightSet = environment_->requestLightSet(setName);
    return in.result();
}

} // namespace kv
