// The stored description of one light, and the shared data behind every
// Light made from it: scene data holds a scene's lights and model data the
// lights that travel with a model, both as the light record below; each
// light of a scene becomes an entry of the light data manager holding a
// clone. Two kinds: a point light that reaches a sphere (KvLight_POINT) and
// a directed light that reaches a box in front of it (KvLight_DIRECT).
//
// Light record (little-endian): magic, kind (uint32), diffuse (3 float32),
// flags (uint32), 60 reserved bytes (zeros), id, bone (uint8 length then the
// characters, at most 127), bone offset (48), the four light set names (as
// id), material (int32), mode (int32), then the kind's body.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class DataStream;
class Intersection;
class TextureManager;
class TextureRef;
class XmlTag;
struct VideoSettings;

class KvLight {
public:
    static constexpr uint32_t MAGIC = 0xAD90DA77;
    static constexpr int32_t KIND_POINT = 0;
    static constexpr int32_t KIND_DIRECT = 1;
    // What the abstract light answers: no stored light has it.
    static constexpr int32_t KIND_NONE = 3;

    // On the lights stack: the destructor reports it; load clears it.
    static constexpr uint32_t FLAG_ON_STACK = 0x1;
    // Textures loaded (allocate / deallocate); load clears it.
    static constexpr uint32_t FLAG_ALLOCATED = 0x2;
    // The fixed pipeline attenuates the light and gives it a finite range.
    static constexpr uint32_t FLAG_RANGED = 0x10;
    // A run-time bit that load clears.
    static constexpr uint32_t FLAG_LOAD_CLEARED = 0x200;
    // Set by load exactly when the id begins with "shadow" / "fill_".
    static constexpr uint32_t FLAG_SHADOW = 0x800;
    static constexpr uint32_t FLAG_FILL = 0x4000;
    // A Light made from it starts hidden.
    static constexpr uint32_t FLAG_HIDDEN = 0x1000;

    static constexpr int32_t MATERIAL_EXTERIOR = 0;
    static constexpr int32_t MATERIAL_INTERIOR = 1;
    static constexpr int32_t MATERIAL_BOTH = 2;
    static constexpr int32_t MODE_NONE = 0;
    static constexpr int32_t MODE_HOLLYWOOD = 1;

    // Names fill 128-byte fields: at most 127 characters.
    static constexpr size_t NAME_LIMIT = 127;
    static constexpr int32_t RESERVED_BYTES = 60;
    // Morning, day, evening, nighttime.
    static constexpr int32_t TIMES_OF_DAY = 4;
    // A fixed-pipeline light without a range reaches this far.
    static constexpr float UNRANGED = 1.0e10f;

    virtual ~KvLight();
    KvLight(const KvLight&) = delete;
    KvLight& operator=(const KvLight&) = delete;

    // A new light of kind 0 (point) or 1 (direct); none for any other kind.
    static std::unique_ptr<KvLight> create(int32_t kind);
    // Reads one light record into out: the bytes read or negative. A wrong
    // magic or kind gives -1 and no light; once the kind is known out holds
    // the light, also when a later read fails.
    [[nodiscard]] static int32_t load(DataStream& stream, std::unique_ptr<KvLight>& out);
    // Writes one light record: the bytes written or the first negative
    // result; a name longer than 127 characters is refused (-1).
    [[nodiscard]] static int32_t save(DataStream& stream, const KvLight& light);

    // The fixed-pipeline light for a surface material (position and direction are
    // the Light's to set).
    virtual void fillDeviceLight(platform::GfxLight& out, const platform::GfxMaterial& surface) const = 0;
    // A new light of the same kind with every field; its texture references
    // share nothing loaded with this one and it starts unallocated.
    virtual std::unique_ptr<KvLight> clone() const = 0;
    virtual int32_t type() const { return KIND_NONE; }
    // Element "light" under parent, with the number as "No"; the new tag.
    virtual XmlTag& exportXml(XmlTag& parent, int32_t number) const;
    bool intersects(const Intersection& other) const;
    virtual float inverseRange() const = 0;
    Vector3 position() const { return pose().origin; }
    virtual Vector3 direction() const = 0;
    // The projected texture(s): point lights have one for every index,
    // direct lights 0 and 1 and none for any other index.
    virtual TextureRef* texture(int32_t index) = 0;
    virtual const PoseMatrix& inversePose() const = 0;
    // World to the projected texture's space.
    virtual const PoseMatrix& textureSpace() const = 0;
    virtual const PoseMatrix& pose() const = 0;
    virtual void setPose(const PoseMatrix& pose) = 0;
    virtual const Intersection& volume() const = 0;
    // The reach: a point light's stored radius, times the touch multiplier
    // at detail level 0; a direct light's half width.
    virtual float radius() const = 0;
    virtual void setRadius(float radius) = 0;
    virtual float distance() const { return 0.0f; }
    virtual void setDistance(float distance) { (void)distance; }

    // Loads the texture references at the quality the video settings choose;
    // a second allocation is reported and refused.
    [[nodiscard]] bool allocate(TextureManager& textures, const VideoSettings& video);
    // Releases the textures; refused (reported) when not allocated.
    bool deallocate();
    bool allocated() const { return (flags & FLAG_ALLOCATED) != 0; }
    // Quality 0 below 800 pixels across or at quality 0, else the
    // settings' quality (limited to the three there are).
    static int32_t textureQuality(const VideoSettings& video);

    [[nodiscard]] virtual int32_t writeBody(DataStream& stream) const = 0;
    [[nodiscard]] virtual int32_t readBody(DataStream& stream) = 0;

    // The shadow and fill bits the id gives (case-sensitive prefixes).
    static uint32_t flagsForId(uint32_t flags, const std::string& id);

    uint32_t flags = 0;
    std::array<float, 3> diffuse {1.0f, 1.0f, 1.0f};
    std::string id;
    // The owning model's bone the light follows; empty for none.
    std::string bone;
    PoseMatrix boneOffset;
    std::array<std::string, TIMES_OF_DAY> lightSetNames;
    int32_t material = MATERIAL_BOTH;
    int32_t mode = MODE_NONE;

protected:
    KvLight() = default;
    // The base fields of other, the allocated bit cleared.
    void copyBase(const KvLight& other);
    // Each kind's destructor reports a light still allocated or still on
    // the lights stack, then lets go of its textures.
    void reportAtDestruction() const;
    virtual bool allocateTextures(TextureManager& textures, int32_t quality) = 0;
    virtual void releaseTextures() = 0;
    // The texture reference's stored form: a presence byte, then its data.
    [[nodiscard]] static int32_t writeTexture(DataStream& stream, const TextureRef& texture);
    // 1 / value, 0 for a zero divisor.
    static float inverseOf(float value) { return value != 0.0f ? 1.0f / value : 0.0f; }
};

} // namespace kv
