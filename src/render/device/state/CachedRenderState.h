// The 46 render states the device state cache keeps, in the order of its
// table, with the device state each stands for and the value applyDefaults
// gives it. States that are floats on the device (FOGSTART, FOGEND,
// FOGDENSITY, SLOPESCALEDEPTHBIAS, DEPTHBIAS) hold the bits of a float.
#pragma once

#include "platform/gfx/GfxRenderStates.h"

#include <array>
#include <cstdint>

namespace kv {

// Each value is a position in CACHED_RENDER_STATES and in the cache's pending and current arrays,
// not the number the device knows the state by. A new state needs its enumerator and its table row
// at the same position, and a higher CACHED_RENDER_STATE_COUNT.
enum CachedRenderState : int32_t {
    CRS_LOCALVIEWER = 0,
    CRS_ZENABLE,
    CRS_FILLMODE,
    CRS_SHADEMODE,
    CRS_ZWRITEENABLE,
    CRS_ALPHATESTENABLE,
    CRS_SRCBLEND,
    CRS_DESTBLEND,
    CRS_CULLMODE,
    CRS_ZFUNC,
    CRS_ALPHAREF,
    CRS_ALPHAFUNC,
    CRS_ALPHABLENDENABLE,
    CRS_CLIPPING,
    CRS_LIGHTING,
    CRS_AMBIENT,
    CRS_SPECULARENABLE,
    CRS_FOGENABLE,
    CRS_FOGCOLOR,
    CRS_FOGTABLEMODE,
    CRS_FOGSTART,
    CRS_FOGEND,
    CRS_FOGDENSITY,
    CRS_RANGEFOGENABLE,
    CRS_FOGVERTEXMODE,
    CRS_COLORVERTEX,
    CRS_CLIPPLANEENABLE,
    CRS_POINTSPRITEENABLE,
    CRS_POINTSCALEENABLE,
    CRS_COLORWRITEENABLE,
    CRS_BLENDOP,
    CRS_SLOPESCALEDEPTHBIAS,
    CRS_BLENDFACTOR,
    CRS_DEPTHBIAS,
    CRS_SEPARATEALPHABLENDENABLE,
    CRS_TEXTUREFACTOR,
    CRS_AMBIENTMATERIALSOURCE,
    CRS_DIFFUSEMATERIALSOURCE,
    // From here on the stencil states have no default: applyDefaults leaves their pending values
    // alone, and after a reset nothing is sent for them until a caller sets them.
    CRS_STENCILENABLE,
    CRS_STENCILFUNC,
    CRS_STENCILREF,
    CRS_STENCILMASK,
    CRS_STENCILWRITEMASK,
    CRS_STENCILFAIL,
    CRS_STENCILPASS,
    CRS_STENCILZFAIL,
};
// One more than the last enumerator, CRS_STENCILZFAIL = 45. It sizes the table and bounds the
// loops over it.
inline constexpr int32_t CACHED_RENDER_STATE_COUNT = 46;

// The bits of 100.0f: fog starts and ends at 100 units until a pass says
// otherwise (the integer 100 would be a float of 1.4e-43).
inline constexpr uint32_t FOG_DEFAULT_DISTANCE_BITS = 0x42C80000u;

// Pairs the device's own state number with what applyDefaults puts into the pending array. With
// hasDefault false the defaultValue is not read, and a value set earlier stays pending.
struct CachedRenderStateRow {
    platform::GfxRenderState state;
    bool hasDefault;
    uint32_t defaultValue;
};

// Rows are found by index, so they must stand in the order of CachedRenderState;
// commitRenderStates takes the device state from here and would otherwise send a value to the
// wrong state. A row too few still compiles as an array, its tail filled with zeros.
inline constexpr std::array<CachedRenderStateRow, CACHED_RENDER_STATE_COUNT> CACHED_RENDER_STATES {{
    {platform::GFX_RS_LOCALVIEWER, true, 1},
    {platform::GFX_RS_ZENABLE, true, platform::GFX_ZB_TRUE},
    {platform::GFX_RS_FILLMODE, true, platform::GFX_FILL_SOLID},
    {platform::GFX_RS_SHADEMODE, true, platform::GFX_SHADE_GOURAUD},
    {platform::GFX_RS_ZWRITEENABLE, true, 1},
    {platform::GFX_RS_ALPHATESTENABLE, true, 0},
    {platform::GFX_RS_SRCBLEND, true, platform::GFX_BLEND_ONE},
    {platform::GFX_RS_DESTBLEND, true, platform::GFX_BLEND_ONE},
    {platform::GFX_RS_CULLMODE, true, platform::GFX_CULL_CCW},
    {platform::GFX_RS_ZFUNC, true, platform::GFX_CMP_LESSEQUAL},
    {platform::GFX_RS_ALPHAREF, true, 0},
    {platform::GFX_RS_ALPHAFUNC, true, platform::GFX_CMP_ALWAYS},
    {platform::GFX_RS_ALPHABLENDENABLE, true, 0},
    {platform::GFX_RS_CLIPPING, true, 1},
    {platform::GFX_RS_LIGHTING, true, 0},
    {platform::GFX_RS_AMBIENT, true, 0},
    {platform::GFX_RS_SPECULARENABLE, true, 0},
    {platform::GFX_RS_FOGENABLE, true, 0},
    {platform::GFX_RS_FOGCOLOR, true, 0},
    {platform::GFX_RS_FOGTABLEMODE, true, platform::GFX_FOG_NONE},
    {platform::GFX_RS_FOGSTART, true, FOG_DEFAULT_DISTANCE_BITS},
    {platform::GFX_RS_FOGEND, true, FOG_DEFAULT_DISTANCE_BITS},
    {platform::GFX_RS_FOGDENSITY, true, 0},
    {platform::GFX_RS_RANGEFOGENABLE, true, 0},
    {platform::GFX_RS_FOGVERTEXMODE, true, platform::GFX_FOG_NONE},
    {platform::GFX_RS_COLORVERTEX, true, 0},
    {platform::GFX_RS_CLIPPLANEENABLE, true, 0},
    {platform::GFX_RS_POINTSPRITEENABLE, true, 0},
    {platform::GFX_RS_POINTSCALEENABLE, true, 0},
    {platform::GFX_RS_COLORWRITEENABLE, true, 15},
    {platform::GFX_RS_BLENDOP, true, platform::GFX_BLENDOP_ADD},
    {platform::GFX_RS_SLOPESCALEDEPTHBIAS, true, 0},
    {platform::GFX_RS_BLENDFACTOR, true, 0xFFFFFFFFu},
    {platform::GFX_RS_DEPTHBIAS, true, 0},
    {platform::GFX_RS_SEPARATEALPHABLENDENABLE, true, 0},
    {platform::GFX_RS_TEXTUREFACTOR, true, 0},
    {platform::GFX_RS_AMBIENTMATERIALSOURCE, true, platform::GFX_MCS_COLOR1},
    {platform::GFX_RS_DIFFUSEMATERIALSOURCE, true, platform::GFX_MCS_MATERIAL},
    {platform::GFX_RS_STENCILENABLE, false, 0},
    {platform::GFX_RS_STENCILFUNC, false, 0},
    {platform::GFX_RS_STENCILREF, false, 0},
    {platform::GFX_RS_STENCILMASK, false, 0},
    {platform::GFX_RS_STENCILWRITEMASK, false, 0},
    {platform::GFX_RS_STENCILFAIL, false, 0},
    {platform::GFX_RS_STENCILPASS, false, 0},
    {platform::GFX_RS_STENCILZFAIL, false, 0},
}};

// Pins the last row, index 45: a row left out or doubled further up shifts it and breaks the
// build.
static_assert(CACHED_RENDER_STATES[CRS_STENCILZFAIL].state == platform::GFX_RS_STENCILZFAIL);
// Pins index 37, the last row with a default, and with it the place where the stencil rows begin.
// The order of the rows above it remains for whoever edits the table to keep.
static_assert(CACHED_RENDER_STATES[CRS_DIFFUSEMATERIALSOURCE].state == platform::GFX_RS_DIFFUSEMATERIALSOURCE);

} // namespace kv
