/*
 * Makes a surface with default values under a given name, and packs a surface into its compiled
 * form, built in memory first so that a field that fails to write leaves the target stream
 * untouched.
 */
#include "character/PhysicsSurface.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldWriter.h"
#include "core/stream/MemoryStream.h"

namespace kv {

namespace {
constexpr int32_t COMPILED_PACK_LEVEL = 9;
constexpr uint32_t COMPILED_RESERVED = 0;
} // namespace

PhysicsSurface PhysicsSurface::named(const std::string& name)
{
    PhysicsSurface surface;
    surface.name = name.substr(0, MAX_NAME);
    return surface;
}

int32_t PhysicsSurface::writeCompiled(DataStream& stream) const
{
    MemoryStream body;
    FieldWriter out(body);
    // Cut again because name is a public field; at 127 bytes or fewer the length fits its one
    // byte.
    const std::string stored = name.substr(0, MAX_NAME);
    out(static_cast<uint8_t>(stored.size()));
    out.bytes(stored.data(), static_cast<int32_t>(stored.size()));
    out(dynamicFriction)(staticFriction)(restitution)(dynamicFrictionV)(staticFrictionV)(anisotropyDirection);
    out(flags)(frictionCombine)(restitutionCombine)(COMPILED_RESERVED)(spring)(damper)(targetValue);
    if (out.failed())
        return out.result();
    return body.writePacked(stream, COMPILED_PACK_LEVEL, true);
}

} // namespace kv
