/*
 * Turns device capabilities into filter and addressing choices. filterMasksOf condenses the
 * capability bits into one mask per filter, and chooseSamplerFilters sets a cap for each filter
 * from the sampler kind and level, then takes the best type the mask allows below it.
 * addressModesOf does the like for addressing, with a replacement for each missing mode. No state
 * is kept, so the results hold for as long as the capabilities do.
 */
#include "render/device/SamplerFilters.h"

#include "core/log/Logger.h"

#include <algorithm>

namespace kv {
namespace {

using namespace platform;

uint32_t maskOf(uint32_t caps, uint32_t point, uint32_t linear, uint32_t anisotropic)
{
    // The filter type's value is used as its bit position, which is what bestUpTo tests.
    const auto bit = [caps](uint32_t cap, GfxTextureFilterType type) { return (caps & cap) != 0 ? 1u << type : 0u; };
    return 1u | bit(point, GFX_TEXF_POINT) | bit(linear, GFX_TEXF_LINEAR) | bit(anisotropic, GFX_TEXF_ANISOTROPIC);
}

// The best type up to `cap` that the mask allows; none at worst.
GfxTextureFilterType bestUpTo(int32_t cap, uint32_t mask)
{
    // With cap 3 and a mask allowing none, point and linear (binary 0111), type 3 is refused and
    // type 2, linear, is returned.
    for (int32_t type = std::clamp(cap, 0, static_cast<int32_t>(GFX_TEXF_ANISOTROPIC)); type > 0; --type) {
        if ((mask & (1u << type)) != 0)
            return static_cast<GfxTextureFilterType>(type);
    }
    return GFX_TEXF_NONE;
}

} // namespace

FilterMasks filterMasksOf(const GfxCaps& caps)
{
    const uint32_t filters = caps.textureFilterCaps;
    return {maskOf(filters, GFX_FILTERCAPS_MINFPOINT, GFX_FILTERCAPS_MINFLINEAR, GFX_FILTERCAPS_MINFANISOTROPIC),
            maskOf(filters, GFX_FILTERCAPS_MAGFPOINT, GFX_FILTERCAPS_MAGFLINEAR, GFX_FILTERCAPS_MAGFANISOTROPIC),
            maskOf(filters, GFX_FILTERCAPS_MIPFPOINT, GFX_FILTERCAPS_MIPFLINEAR, 0)};
}

FilterTriple chooseSamplerFilters(int32_t kind, int32_t level, const FilterMasks& masks, bool backBufferLarger,
                                  const FilterTriple& current)
{
    const int32_t full = std::min(level, static_cast<int32_t>(GFX_TEXF_ANISOTROPIC));
    // Point sampling is a ceiling, not a demand: at level 0 it stays none.
    const int32_t point = level >= 2 ? static_cast<int32_t>(GFX_TEXF_POINT) : full;
    const int32_t none = GFX_TEXF_NONE;
    int32_t minCap = full;
    int32_t magCap = full;
    int32_t mipCap = full;
    switch (kind) {
    case 6:
    case 9:
    case 10: return current;
    case SAMPLER_KIND_SCREEN:
        minCap = point;
        if (backBufferLarger) {
            magCap = point;
            mipCap = point;
            logger().info("Use point sprite filter for best image quality");
        }
        break;
    case 15:
        minCap = none;
        magCap = point;
        break;
    case 16: minCap = none; break;
    case 17:
        minCap = none;
        magCap = point;
        mipCap = point;
        break;
    default:
        // Listed kinds without a case of their own use the full level for all three filters.
        if (kind < 0 || kind >= SAMPLER_KIND_COUNT)
            return current;
        break;
    }
    return {bestUpTo(minCap, masks.min), bestUpTo(magCap, masks.mag), bestUpTo(mipCap, masks.mip)};
}

AddressModes addressModesOf(const GfxCaps& caps)
{
    const uint32_t address = caps.textureAddressCaps;
    AddressModes modes{};
    modes[0] = (address & GFX_ADDRESSCAPS_CLAMP) != 0 ? GFX_TADDRESS_CLAMP : GFX_TADDRESS_WRAP;
    modes[1] = GFX_TADDRESS_WRAP;
    modes[2] = (address & GFX_ADDRESSCAPS_MIRROR) != 0 ? GFX_TADDRESS_MIRROR : GFX_TADDRESS_WRAP;
    // Needs entry 0 to be set already; without clamp as well, border ends as wrap.
    modes[3] = (address & GFX_ADDRESSCAPS_BORDER) != 0 ? GFX_TADDRESS_BORDER : modes[0];
    return modes;
}

} // namespace kv
