// The texture filters of the renderer's 18 sampler kinds, chosen from what
// the device offers and the texture setting: for each kind a normal triple
// {min, mag, mip}, used with the chosen anisotropy, and a high-quality one,
// used with the device's maximum anisotropy. Which kind a texture takes is
// the business of the texture, material and pass code; this fixes only the
// filters of each kind.
#pragma once

#include "platform/gfx/GfxCaps.h"
#include "platform/gfx/GfxTextureStates.h"
#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>

namespace kv {

inline constexpr int32_t SAMPLER_KIND_COUNT = 18;
// The kinds the element passes bind their maps with.
inline constexpr int32_t SAMPLER_KIND_PLAIN = 0;
inline constexpr int32_t SAMPLER_KIND_LIGHTMAP = 1;
inline constexpr int32_t SAMPLER_KIND_REFLECTION = 2;
inline constexpr int32_t SAMPLER_KIND_WATER = 5;
// The kind whose filters follow the back buffer's size against the settings'.
inline constexpr int32_t SAMPLER_KIND_SCREEN = 14;

struct FilterTriple {
    platform::GfxTextureFilterType min = platform::GFX_TEXF_LINEAR;
    platform::GfxTextureFilterType mag = platform::GFX_TEXF_LINEAR;
    platform::GfxTextureFilterType mip = platform::GFX_TEXF_LINEAR;
    bool operator==(const FilterTriple&) const = default;
};

// The triple with anisotropic filtering turned to linear.
constexpr FilterTriple withoutAnisotropy(FilterTriple triple)
{
    const auto plain = [](platform::GfxTextureFilterType type) {
        return type == platform::GFX_TEXF_ANISOTROPIC ? platform::GFX_TEXF_LINEAR : type;
    };
    return {plain(triple.min), plain(triple.mag), plain(triple.mip)};
}

struct SamplerFilterPair {
    FilterTriple normal;
    FilterTriple highQuality;
};

using SamplerFilters = std::array<SamplerFilterPair, SAMPLER_KIND_COUNT>;

// Which filter types the device allows for minification, magnification and
// mip levels: bit t allows type t; bit 0 (none) is always set.
struct FilterMasks {
    uint32_t min = 1;
    uint32_t mag = 1;
    uint32_t mip = 1;
};

FilterMasks filterMasksOf(const platform::GfxCaps& caps);

// The filters of sampler `kind` at level `level` (2 linear, 3 anisotropic):
// each filter takes the best type its mask allows up to the kind's cap for
// it. Kinds 6, 9 and 10 keep `current`. `backBufferLarger` (the back buffer
// is larger than the settings' resolution) turns kind 14 to point sampling,
// which is logged. A kind outside 0..17 keeps `current`.
FilterTriple chooseSamplerFilters(int32_t kind, int32_t level, const FilterMasks& masks, bool backBufferLarger,
                                  const FilterTriple& current);

// The addressing a texture reference picks by index 0..3: clamp (or wrap),
// wrap, mirror (or wrap), border (or entry 0), as far as the device can.
using AddressModes = std::array<platform::GfxTextureAddress, 4>;
AddressModes addressModesOf(const platform::GfxCaps& caps);

} // namespace kv
