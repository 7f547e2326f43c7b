// A material's texture slots: which ones its type and the detail level call
// for, and the allocation of each through the texture manager.
#include "core/log/Logger.h"
#include "render/resource/material/Material.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureManager.h"

#include <string>

namespace kv {

namespace {

// The normal-map quality: the settings' nmap when it is 1 or 2.
int32_t normalMapQuality(const MaterialVideo& video)
{
    // Other settings values become 0, so nmap 3 and nmap 0 give the same quality. Only the
    // normal-map and height-map slots use it; the rest take the manager's default quality.
    return video.nmap == 1 || video.nmap == 2 ? video.nmap : 0;
}

} // namespace

// Recomputes the modes from the type's capability word, then fills the slots through
// allocateTexture. A failed diffuse, lightmap, specular, terrain or environment slot makes the
// result false, while normal maps, height maps and the light mask can fail without changing it.
bool Material::allocate(TextureManager& textures, const MaterialVideo& video)
{
    if (allocated)
        return logger().error("Material already allocated");
    const uint32_t cap = materialCapabilities(info.type, video.details);
    const uint32_t loadFlags = materialTextureLoadFlags(info.type, video.sprite);
    const int32_t q = textures.defaultQuality();
    const int32_t n = normalMapQuality(video);
    const auto slot = [&](int32_t source, int32_t index, int32_t quality, const char* suffix, bool takeAlpha,
                          bool report) {
        return allocateTexture(textures, source, index, quality, variant, suffix, takeAlpha, report, loadFlags);
    };

    // Both flags are set or cleared outright, so a material whose type or detail level has changed
    // keeps no stale bit.
    flags = (cap & MATERIAL_CAP_MARK_ELEMENT) != 0 ? flags | FLAG_MARK_ELEMENT : flags & ~FLAG_MARK_ELEMENT;
    flags = info.type >= 26 && info.type <= 28 ? flags | FLAG_WATER : flags & ~FLAG_WATER;
    ambientMode = 0;
    specularMode = 0;
    normalMapMode = 0;
    // Type 18 at details 1 has the word 0x100, so its mode is 1, or 2 with FLAG_TERRAIN_SECOND;
    // type 1 has 0x10 there and gets 0.
    terrainMode = (cap & MATERIAL_CAP_TERRAIN) == 0 ? 0 : (hasFlag(FLAG_TERRAIN_SECOND) ? 2 : 1);

    bool result = slot(MATERIAL_SOURCE_DIFFUSE, MATERIAL_SLOT_DIFFUSE, q, "", false, true);
    // The slot call stands left of && so that it runs even after an earlier failure; swapping the
    // operands would skip it.
    result = slot(MATERIAL_SOURCE_LIGHTMAP, MATERIAL_SLOT_LIGHTMAP, q, "", false, true) && result;
    const bool lightmap = texture(MATERIAL_SLOT_LIGHTMAP).present();
    if ((cap & MATERIAL_CAP_AMBIENT_MAP) != 0)
        ambientMode = 2;
    else
        ambientMode = lightmap ? 3 : 1;

    // Each needs the material's flag and the type's capability bit. Type 2 at details 1 has
    // 0x1010, which allows specB but not specA: it can load the specular map while specularMode
    // stays 0.
    const bool specA = hasFlag(FLAG_SPECULAR) && (cap & MATERIAL_CAP_SPECULAR) != 0;
    const bool specB = hasFlag(FLAG_ENVIRONMENT) && (cap & MATERIAL_CAP_ENVIRONMENT_SPECULAR) != 0;
    if (!specA && !specB) {
        clearSlot(MATERIAL_SLOT_SPECULAR);
    } else if (!slot(MATERIAL_SOURCE_DIFFUSE, MATERIAL_SLOT_SPECULAR, q, "-s", true, true)) {
        result = false;
    } else if ((cap & MATERIAL_CAP_TERRAIN) != 0) {
        result = slot(MATERIAL_SOURCE_TERRAIN, MATERIAL_SLOT_TERRAIN_SPECULAR, q, "-s", true, true) && result;
    } else {
        clearSlot(MATERIAL_SLOT_TERRAIN_SPECULAR);
    }
    const bool specular = texture(MATERIAL_SLOT_SPECULAR).present();
    if (specA)
        specularMode = specular ? 2 : 1;
    // Environment modes 2 and 4 depend on a specular map and fall back to 1 and 3 without one.
    // Type 2 starts in mode 4 and drops to 3 if FLAG_ENVIRONMENT is off.
    if (!(specB && specular)) {
        if (envMode == 2)
            envMode = 1;
        else if (envMode == 4)
            envMode = 3;
    }

    if (video.details != 0) {
        result = slot(MATERIAL_SOURCE_TERRAIN, MATERIAL_SLOT_TERRAIN, q, "", false, true) && result;
        if ((cap & MATERIAL_CAP_ENVIRONMENT) != 0)
            result = slot(MATERIAL_SOURCE_ENVIRONMENT, MATERIAL_SLOT_ENVIRONMENT, q, "", false, true) && result;
        if (hasFlag(FLAG_NORMAL_MAPS) && (cap & MATERIAL_CAP_NORMAL_MAP) != 0) {
            // A terrain type needs both normal maps. If the terrain's fails, the diffuse one
            // already obtained is released, and normalMapMode stays 0.
            if (slot(MATERIAL_SOURCE_DIFFUSE, MATERIAL_SLOT_NORMAL_MAP, n, "-n2", false, true)) {
                if ((cap & MATERIAL_CAP_TERRAIN) == 0)
                    normalMapMode = 1;
                else if (slot(MATERIAL_SOURCE_TERRAIN, MATERIAL_SLOT_TERRAIN_NORMAL_MAP, n, "-n2", false, true))
                    normalMapMode = 1;
                else
                    texture(MATERIAL_SLOT_NORMAL_MAP).release(false);
            }
            if (normalMapMode != 1) {
                logger().error("Expected compressed normal map for diffuse texture [%s]. Material nmap disabled",
                    sources[MATERIAL_SOURCE_DIFFUSE].fileName().c_str());
                normalMapMode = 0;
                clearSlot(MATERIAL_SLOT_NORMAL_MAP);
                clearSlot(MATERIAL_SLOT_TERRAIN_NORMAL_MAP);
            } else if (hasFlag(FLAG_HEIGHT_MAPS) && (cap & MATERIAL_CAP_HEIGHT_MAP) != 0
                && slot(MATERIAL_SOURCE_DIFFUSE, MATERIAL_SLOT_HEIGHT_MAP, n, "-b", false, false)
                && (cap & MATERIAL_CAP_TERRAIN) != 0
                && !slot(MATERIAL_SOURCE_TERRAIN, MATERIAL_SLOT_TERRAIN_HEIGHT_MAP, n, "-b", false, true)) {
                // Reached only when a terrain type got its diffuse height map but not the terrain
                // one; the pair is used together or not at all. Other types stop at the terrain
                // test and keep theirs.
                texture(MATERIAL_SLOT_HEIGHT_MAP).release(false);
            }
        } else {
            normalMapMode = 0;
            clearSlot(MATERIAL_SLOT_NORMAL_MAP);
            clearSlot(MATERIAL_SLOT_TERRAIN_NORMAL_MAP);
        }
    }

    // The light mask is optional: its result is not part of the material's.
    if (lightmap)
        (void)slot(MATERIAL_SOURCE_LIGHTMAP, MATERIAL_SLOT_LIGHT_MASK, q, "-lod", false, false);
    // After a failure this stays false, so the guard at the top lets a later call through.
    allocated = result;
    return result;
}

// Fills one slot from a stored source: copies the reference, appends the suffix to its file name
// and allocates the result. With suffix "-s", a source file name "wall" becomes "wall-s".
bool Material::allocateTexture(TextureManager& textures, int32_t source, int32_t slot, int32_t quality,
    int32_t variantNumber, const char* suffix, bool takeAlpha, bool report, uint32_t loadFlags)
{
    // Checked before either index is used to reach a slot or a source.
    if (slot < 0 || slot >= MATERIAL_SLOT_COUNT || source < 0 || source >= MATERIAL_SOURCE_COUNT)
        return false;
    TextureRef& target = texture(slot);
    const char* slotName = materialSlotName(slot);
    target.copy(sources[static_cast<size_t>(source)]);
    target.setFileName(target.fileName() + suffix);
    if (target.currentHandler())
        return logger().error("Material %s texture [%s] already allocated. Can't allocate twice", slotName,
            target.name().c_str());
    if (!target.allocate(textures, quality, variantNumber, loadFlags, true, !report)) {
        if (report)
            logger().error("Can't allocate %s texture [%s%s].", slotName, target.name().c_str(), suffix);
        return false;
    }
    DXTextureHandler* handler = target.currentHandler();
    // The load result is ignored: a texture that fails to load here still counts as allocated.
    if (hasFlag(FLAG_LOAD_AT_ONCE) && handler && !handler->texture())
        (void)handler->load();
    // Requested for the two specular slots, whose reference then records whether the texture has
    // an alpha channel.
    if (takeAlpha && handler)
        target.setAlpha(handler->hasAlpha() ? 1 : 0);
    return true;
}

} // namespace kv
