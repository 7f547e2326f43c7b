/*
 * Implements what point and direct lights share: creation by kind, the binary record, XML export,
 * texture allocation and copying of the common fields. load and save walk the same field order and
 * hand the rest to the concrete class through readBody and writeBody. The flags mix stored
 * properties with runtime state, so load and copyBase strip the runtime bits. allocate and
 * deallocate must alternate, with FLAG_ALLOCATED recording which one is due.
 */
#include "scene/light/KvLight.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/volume/Intersection.h"
#include "core/xml/XmlTag.h"
#include "render/device/VideoSettings.h"
#include "render/resource/texture/TextureRef.h"
#include "scene/light/KvLightDirect.h"
#include "scene/light/KvLightPoint.h"
#include "scene/pose/PoseStrings.h"

#include <algorithm>

namespace kv {

namespace {

constexpr const char* LIGHT_RECORD = "light record";

const char* materialName(int32_t material)
{
    switch (material) {
    case KvLight::MATERIAL_EXTERIOR:
        return "Exterior";
    case KvLight::MATERIAL_INTERIOR:
        return "Interior";
    default:
        return "Both";
    }
}

// Covers each string that save writes from the common part: the id, the bone and the light set
// names.
bool lightNamesFit(const KvLight& light)
{
    bool fit = light.id.size() <= KvLight::NAME_LIMIT && light.bone.size() <= KvLight::NAME_LIMIT;
    for (const std::string& name : light.lightSetNames)
        fit = fit && name.size() <= KvLight::NAME_LIMIT;
    return fit;
}

} // namespace

KvLight::~KvLight() = default;

// Only logs what was left undone; it neither frees textures nor takes the light off the stack.
void KvLight::reportAtDestruction() const
{
    if (flags & FLAG_ALLOCATED)
        logger().error("Can't right delete light [%s]: deallocate first", id.c_str());
    if (flags & FLAG_ON_STACK)
        logger().error("Can't right delete light [%s]: pop from lights stack first", id.c_str());
}

// Gives null for an unknown kind, so callers have to test the result.
std::unique_ptr<KvLight> KvLight::create(int32_t kind)
{
    switch (kind) {
    case KIND_POINT:
        return std::make_unique<KvLight_POINT>();
    case KIND_DIRECT:
        return std::make_unique<KvLight_DIRECT>();
    default:
        return nullptr;
    }
}

// Both bits are cleared first, so a light whose id changed loses its old role. Only the start of
// the id counts: "shadow_1" sets FLAG_SHADOW, "my_shadow" sets neither.
uint32_t KvLight::flagsForId(uint32_t flags, const std::string& id)
{
    flags &= ~(FLAG_SHADOW | FLAG_FILL);
    if (id.starts_with("shadow"))
        flags |= FLAG_SHADOW;
    if (id.starts_with("fill_"))
        flags |= FLAG_FILL;
    return flags;
}

// Returns -1 without logging when the magic differs, with those bytes already consumed from the
// stream. A failure in a later field leaves the partly read light in out, so callers must go by
// the result and not by out being set.
int32_t KvLight::load(DataStream& stream, std::unique_ptr<KvLight>& out)
{
    out.reset();
    FieldReader in(stream, LIGHT_RECORD);
    uint32_t magic = 0;
    in(magic);
    if (in.failed())
        return in.result();
    // Not a light record: the caller decides what that means.
    if (magic != MAGIC)
        return -1;
    uint32_t kind = 0;
    in(kind);
    if (in.failed())
        return in.result();
    // Compared while still unsigned, so a huge stored value cannot turn into a negative kind. A
    // kind added above KIND_DIRECT needs this bound raised as well as a case in create.
    out = kind <= static_cast<uint32_t>(KIND_DIRECT) ? create(static_cast<int32_t>(kind)) : nullptr;
    if (!out) {
        logger().error("Can't read light record: unknown light kind %u", kind);
        return -1;
    }
    KvLight& light = *out;
    std::array<uint8_t, RESERVED_BYTES> reserved {};
    // The reserved bytes are read only to move past them; save writes zeros in their place.
    in(light.diffuse[0])(light.diffuse[1])(light.diffuse[2])(light.flags).bytes(reserved.data(), RESERVED_BYTES);
    // Stored runtime bits say nothing about this new object: a leftover FLAG_ALLOCATED would make
    // allocate refuse it.
    light.flags &= ~(FLAG_ON_STACK | FLAG_ALLOCATED | FLAG_LOAD_CLEARED);
    in.part([&light](DataStream& s) { return readPoseString8(s, light.id, LIGHT_RECORD); });
    // The id decides the shadow and fill bits, whatever the record's flags said.
    light.flags = flagsForId(light.flags, light.id);
    in.part([&light](DataStream& s) { return readPoseString8(s, light.bone, LIGHT_RECORD); });
    in(light.boneOffset);
    for (std::string& name : light.lightSetNames)
        in.part([&name](DataStream& s) { return readPoseString8(s, name, LIGHT_RECORD); });
    in(light.material)(light.mode);
    in.part([&light](DataStream& s) { return light.readBody(s); });
    // Cleared again because readBody has worked on the light since the first time.
    // FLAG_LOAD_CLEARED is left as the body set it.
    light.flags &= ~(FLAG_ON_STACK | FLAG_ALLOCATED);
    return in.result();
}

int32_t KvLight::save(DataStream& stream, const KvLight& light)
{
    // Tested before the first write, so a refused light leaves the stream untouched instead of
    // holding half a record.
    if (!lightNamesFit(light)) {
        logger().error("Can't write light [%s]: a name is longer than 127 characters",
                       light.id.substr(0, NAME_LIMIT).c_str());
        return -1;
    }
    FieldWriter out(stream);
    const std::array<uint8_t, RESERVED_BYTES> reserved {};
    out(MAGIC)(static_cast<uint32_t>(light.type()))(light.diffuse[0])(light.diffuse[1])(light.diffuse[2]);
    // Written unmasked, runtime bits included; load removes them.
    out(light.flags).bytes(reserved.data(), RESERVED_BYTES);
    out.part([&light](DataStream& s) { return writePoseString8(s, light.id); });
    out.part([&light](DataStream& s) { return writePoseString8(s, light.bone); });
    out(light.boneOffset);
    for (const std::string& name : light.lightSetNames)
        out.part([&name](DataStream& s) { return writePoseString8(s, name); });
    out(light.material)(light.mode);
    out.part([&light](DataStream& s) { return light.writeBody(s); });
    return out.result();
}

// One byte says whether a texture follows: 1 and then its data, or a lone 0.
int32_t KvLight::writeTexture(DataStream& stream, const TextureRef& texture)
{
    FieldWriter out(stream);
    out(static_cast<uint8_t>(texture.present() ? 1 : 0));
    if (texture.present())
        out.part([&texture](DataStream& s) { return texture.writeData(s); });
    return out.result();
}

XmlTag& KvLight::exportXml(XmlTag& parent, int32_t number) const
{
    XmlTag& tag = parent.addChild("light");
    tag.setAttribute("No", "%i", number);
    tag.setAttribute("id", "%s", id.c_str());
    tag.setAttribute("bone", "%s", bone.c_str());
    tag.setAttribute("type", "%s", type() == KIND_DIRECT ? "Direct" : "Point");
    tag.setAttribute("material", "%s", materialName(material));
    tag.setAttribute("mode", "%s", mode == MODE_HOLLYWOOD ? "hollywood" : "none");
    XmlTag& colour = tag.addChild("diffuse");
    colour.setAttribute("class", "RGBColor");
    colour.setAttribute("r", "%f", static_cast<double>(diffuse[0]));
    colour.setAttribute("g", "%f", static_cast<double>(diffuse[1]));
    colour.setAttribute("b", "%f", static_cast<double>(diffuse[2]));
    // The order has to match the indices of lightSetNames, since the loop pairs the two by
    // position.
    static constexpr std::array<const char*, TIMES_OF_DAY> TIMES {"morning", "day", "evening", "nighttime"};
    XmlTag& sets = tag.addChild("lightset");
    for (size_t time = 0; time < TIMES.size(); ++time)
        sets.addValueChild(TIMES[time], "%s", lightSetNames[time].c_str());
    return tag;
}

bool KvLight::intersects(const Intersection& other) const
{
    return volume().intersects(other);
}

// Below a width of 800 the result is 0 whatever the quality setting. Otherwise the setting is
// capped at the last level, so the result is a valid level from 0 to QUALITY_COUNT - 1.
int32_t KvLight::textureQuality(const VideoSettings& video)
{
    if (video.res_width < 800 || video.quality <= 0)
        return 0;
    return std::min(video.quality, TextureRef::QUALITY_COUNT - 1);
}

bool KvLight::allocate(TextureManager& textures, const VideoSettings& video)
{
    if (allocated()) {
        logger().error("Can't allocate light [%s]: Already allocated", id.c_str());
        return false;
    }
    const bool loaded = allocateTextures(textures, textureQuality(video));
    // After a failed load the flag stays clear, so allocate may be tried again while deallocate
    // refuses the light.
    flags = loaded ? flags | FLAG_ALLOCATED : flags & ~FLAG_ALLOCATED;
    return loaded;
}

// Refuses a light that is not allocated, so releaseTextures runs once for each successful
// allocate.
bool KvLight::deallocate()
{
    if (!allocated()) {
        logger().error("Can't deallocate light [%s]: allocate first", id.c_str());
        return false;
    }
    releaseTextures();
    flags &= ~FLAG_ALLOCATED;
    return true;
}

// Copies the common fields only; what a concrete light adds is left to its own class. The shadow
// and fill bits come along and still fit, since the id is copied too.
void KvLight::copyBase(const KvLight& other)
{
    // The copy is on no stack and has loaded nothing yet.
    flags = other.flags & ~(FLAG_ON_STACK | FLAG_ALLOCATED);
    diffuse = other.diffuse;
    id = other.id;
    bone = other.bone;
    boneOffset = other.boneOffset;
    lightSetNames = other.lightSetNames;
    material = other.material;
    mode = other.mode;
}

} // namespace kv
