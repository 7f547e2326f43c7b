#include "core/object/GameObject.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/ExactIo.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

namespace {

constexpr const char* TYPE_NAMES[LAST_OBJECT_TYPE + 1] = {
    "particle", "model", "physicsModel", "scene", "physicsScene", "trigger", "physicsTrigger",
    "sound", "movie", "light", "dialog", "sprite", "grid",
};

} // namespace

const char* gameObjectTypeName(int32_t kind)
{
    return kind >= 0 && kind <= LAST_OBJECT_TYPE ? TYPE_NAMES[kind] : "unknown";
}

int32_t ParentLink::write(DataStream& out) const
{
    const std::string bone = boneName.substr(0, MAX_BONE_NAME);
    FieldWriter fields(out);
    fields(parent)(offset)(static_cast<uint16_t>(bone.size()));
    if (fields.failed())
        return fields.result();
    const int32_t name = writeExact(out, bone.data(), static_cast<int32_t>(bone.size()));
    return name < 0 ? name : fields.result() + name;
}

int32_t ParentLink::read(DataStream& in)
{
    boneName.clear();
    FieldReader fields(in, "parent link");
    uint16_t length = 0;
    fields(parent)(offset)(length);
    if (fields.failed())
        return fields.result();
    if (length > MAX_BONE_NAME) {
        logger().error("Can't read parent link: bone name of %d characters", static_cast<int32_t>(length));
        return -1;
    }
    std::string bone(length, '\0');
    const int32_t name = readExact(in, bone.data(), length);
    if (name < 0)
        return name;
    boneName = std::move(bone);
    return fields.result() + name;
}

} // namespace kv
