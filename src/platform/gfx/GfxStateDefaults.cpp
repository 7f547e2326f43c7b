// The values every state has on a freshly created device.
#include "platform/gfx/GfxRenderStates.h"
#include "platform/gfx/GfxTextureStates.h"

#include <cstddef>

namespace kv::platform {

namespace {

// One row of a default table. Values are raw 32-bit words, so a float state holds its bit pattern,
// not a converted number: 1.0f is 0x3F800000, not 1.
struct StateDefault {
    int32_t state;
    uint32_t value;
};

constexpr uint32_t ALL_BITS = 0xFFFFFFFFu;

// Also serves as the list of render states that exist: gfxIsRenderState accepts just the states
// with a row here, and GfxStateStore::setRenderState refuses the others. A state whose default is
// 0 therefore still needs its row. The ZENABLE value suits a device with a depth buffer;
// resetStates overwrites it when there is none.
const StateDefault RENDER_STATE_DEFAULTS[] = {
    {GFX_RS_ZENABLE, GFX_ZB_TRUE},
    {GFX_RS_FILLMODE, GFX_FILL_SOLID},
    {GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD},
    {GFX_RS_ZWRITEENABLE, 1},
    {GFX_RS_ALPHATESTENABLE, 0},
    {GFX_RS_LASTPIXEL, 1},
    {GFX_RS_SRCBLEND, GFX_BLEND_ONE},
    {GFX_RS_DESTBLEND, GFX_BLEND_ZERO},
    {GFX_RS_CULLMODE, GFX_CULL_CCW},
    {GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL},
    {GFX_RS_ALPHAREF, 0},
    {GFX_RS_ALPHAFUNC, GFX_CMP_ALWAYS},
    {GFX_RS_DITHERENABLE, 0},
    {GFX_RS_ALPHABLENDENABLE, 0},
    {GFX_RS_FOGENABLE, 0},
    {GFX_RS_SPECULARENABLE, 0},
    {GFX_RS_FOGCOLOR, 0},
    {GFX_RS_FOGTABLEMODE, GFX_FOG_NONE},
    {GFX_RS_FOGSTART, 0x00000000u},   // 0.0f
    {GFX_RS_FOGEND, 0x3F800000u},     // 1.0f
    {GFX_RS_FOGDENSITY, 0x3F800000u}, // 1.0f
    {GFX_RS_RANGEFOGENABLE, 0},
    {GFX_RS_STENCILENABLE, 0},
    {GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP},
    {GFX_RS_STENCILZFAIL, GFX_STENCILOP_KEEP},
    {GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP},
    {GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS},
    {GFX_RS_STENCILREF, 0},
    {GFX_RS_STENCILMASK, ALL_BITS},
    {GFX_RS_STENCILWRITEMASK, ALL_BITS},
    {GFX_RS_TEXTUREFACTOR, ALL_BITS},
    {GFX_RS_WRAP0, 0},
    {GFX_RS_CLIPPING, 1},
    {GFX_RS_LIGHTING, 1},
    {GFX_RS_AMBIENT, 0},
    {GFX_RS_FOGVERTEXMODE, GFX_FOG_NONE},
    {GFX_RS_COLORVERTEX, 1},
    {GFX_RS_LOCALVIEWER, 1},
    {GFX_RS_NORMALIZENORMALS, 0},
    {GFX_RS_DIFFUSEMATERIALSOURCE, GFX_MCS_COLOR1},
    {GFX_RS_SPECULARMATERIALSOURCE, GFX_MCS_COLOR2},
    {GFX_RS_AMBIENTMATERIALSOURCE, GFX_MCS_MATERIAL},
    {GFX_RS_EMISSIVEMATERIALSOURCE, GFX_MCS_MATERIAL},
    {GFX_RS_VERTEXBLEND, 0},
    {GFX_RS_CLIPPLANEENABLE, 0},
    {GFX_RS_POINTSIZE, 0x3F800000u},     // 1.0f
    {GFX_RS_POINTSIZE_MIN, 0x3F800000u}, // 1.0f
    {GFX_RS_POINTSPRITEENABLE, 0},
    {GFX_RS_POINTSCALEENABLE, 0},
    {GFX_RS_POINTSCALE_A, 0x3F800000u}, // 1.0f
    {GFX_RS_POINTSCALE_B, 0},
    {GFX_RS_POINTSCALE_C, 0},
    {GFX_RS_MULTISAMPLEANTIALIAS, 1},
    {GFX_RS_MULTISAMPLEMASK, ALL_BITS},
    {GFX_RS_POINTSIZE_MAX, 0x42800000u}, // 64.0f
    {GFX_RS_INDEXEDVERTEXBLENDENABLE, 0},
    {GFX_RS_COLORWRITEENABLE, 0xF},
    {GFX_RS_TWEENFACTOR, 0},
    {GFX_RS_BLENDOP, GFX_BLENDOP_ADD},
    {GFX_RS_SCISSORTESTENABLE, 0},
    {GFX_RS_SLOPESCALEDEPTHBIAS, 0},
    {GFX_RS_ANTIALIASEDLINEENABLE, 0},
    {GFX_RS_TWOSIDEDSTENCILMODE, 0},
    {GFX_RS_CCW_STENCILFAIL, GFX_STENCILOP_KEEP},
    {GFX_RS_CCW_STENCILZFAIL, GFX_STENCILOP_KEEP},
    {GFX_RS_CCW_STENCILPASS, GFX_STENCILOP_KEEP},
    {GFX_RS_CCW_STENCILFUNC, GFX_CMP_ALWAYS},
    {GFX_RS_BLENDFACTOR, ALL_BITS},
    {GFX_RS_SRGBWRITEENABLE, 0},
    {GFX_RS_DEPTHBIAS, 0},
    {GFX_RS_SEPARATEALPHABLENDENABLE, 0},
    {GFX_RS_SRCBLENDALPHA, GFX_BLEND_ONE},
    {GFX_RS_DESTBLENDALPHA, GFX_BLEND_ZERO},
    {GFX_RS_BLENDOPALPHA, GFX_BLENDOP_ADD},
};

// Plays the same double part for sampler states. The defaults don't depend on the sampler number,
// so one table serves every sampler.
const StateDefault SAMPLER_DEFAULTS[] = {
    {GFX_SAMP_ADDRESSU, GFX_TADDRESS_WRAP},
    {GFX_SAMP_ADDRESSV, GFX_TADDRESS_WRAP},
    {GFX_SAMP_ADDRESSW, GFX_TADDRESS_WRAP},
    {GFX_SAMP_BORDERCOLOR, 0},
    {GFX_SAMP_MAGFILTER, 1}, // point
    {GFX_SAMP_MINFILTER, 1}, // point
    {GFX_SAMP_MIPFILTER, 0}, // none
    {GFX_SAMP_MIPMAPLODBIAS, 0},
    {GFX_SAMP_MAXMIPLEVEL, 0},
    {GFX_SAMP_MAXANISOTROPY, 1},
    {GFX_SAMP_SRGBTEXTURE, 0},
    {GFX_SAMP_ELEMENTINDEX, 0},
    {GFX_SAMP_DMAPOFFSET, 0},
};

// Searches by state number from the start, so rows may stand in any order. The null result lets
// callers tell an unlisted state from one whose default is 0.
const StateDefault* findDefault(const StateDefault* begin, const StateDefault* end, int32_t state)
{
    for (const StateDefault* entry = begin; entry != end; ++entry) {
        if (entry->state == state) {
            return entry;
        }
    }
    return nullptr;
}

// Taking the array by reference lets the compiler deduce N, so the end pointer follows the table
// as rows are added. A plain pointer would not compile here.
template <std::size_t N>
const StateDefault* findIn(const StateDefault (&table)[N], int32_t state)
{
    return findDefault(table, table + N, state);
}

} // namespace

// An unlisted state gives 0, just like a listed one with a zero default, so this can't serve as a
// validity test; gfxIsRenderState can. resetStates relies on the 0 when it fills the slots below
// GFX_RS_LIMIT, whether or not a state has that number.
uint32_t gfxDefaultRenderState(int32_t state)
{
    const StateDefault* entry = findIn(RENDER_STATE_DEFAULTS, state);
    return entry ? entry->value : 0;
}

bool gfxIsRenderState(int32_t state)
{
    return findIn(RENDER_STATE_DEFAULTS, state) != nullptr;
}

// Here too 0 may mean unlisted: MIPFILTER gives 0 from its row, and an unknown number gives 0
// without one.
uint32_t gfxDefaultSamplerState(int32_t state)
{
    const StateDefault* entry = findIn(SAMPLER_DEFAULTS, state);
    return entry ? entry->value : 0;
}

bool gfxIsSamplerState(int32_t state)
{
    return findIn(SAMPLER_DEFAULTS, state) != nullptr;
}

// Some texture-stage defaults depend on the stage, so they come from a switch instead of a table,
// and the valid states need this list of their own. A new state has to be added here, or
// setTextureStageState refuses it, and also to the switch below if its default isn't 0.
bool gfxIsTextureStageState(int32_t state)
{
    switch (state) {
    case GFX_TSS_COLOROP: case GFX_TSS_COLORARG1: case GFX_TSS_COLORARG2: case GFX_TSS_ALPHAOP:
    case GFX_TSS_ALPHAARG1: case GFX_TSS_ALPHAARG2: case GFX_TSS_BUMPENVMAT00: case GFX_TSS_BUMPENVMAT01:
    case GFX_TSS_BUMPENVMAT10: case GFX_TSS_BUMPENVMAT11: case GFX_TSS_TEXCOORDINDEX: case GFX_TSS_BUMPENVLSCALE:
    case GFX_TSS_BUMPENVLOFFSET: case GFX_TSS_TEXTURETRANSFORMFLAGS: case GFX_TSS_COLORARG0: case GFX_TSS_ALPHAARG0:
    case GFX_TSS_RESULTARG: case GFX_TSS_CONSTANT:
        return true;
    default:
        return false;
    }
}

// The stage isn't range-checked; resetStates passes 0 to GFX_MAX_TEXTURE_STAGES - 1.
uint32_t gfxDefaultTextureStageState(int32_t stage, int32_t state)
{
    switch (state) {
    case GFX_TSS_COLOROP:
        // Only stage 0 starts active, multiplying the texture colour (ARG1) by the current colour
        // (ARG2); later stages start disabled.
        return stage == 0 ? GFX_TOP_MODULATE : GFX_TOP_DISABLE;
    case GFX_TSS_ALPHAOP:
        // Stage 0 passes on the alpha of ARG1, the texture, so ARG2 has no effect until the
        // operation is changed.
        return stage == 0 ? GFX_TOP_SELECTARG1 : GFX_TOP_DISABLE;
    case GFX_TSS_COLORARG1:
    case GFX_TSS_ALPHAARG1:
        return GFX_TA_TEXTURE;
    case GFX_TSS_COLORARG2:
    case GFX_TSS_ALPHAARG2:
    case GFX_TSS_COLORARG0:
    case GFX_TSS_ALPHAARG0:
    case GFX_TSS_RESULTARG:
        return GFX_TA_CURRENT;
    case GFX_TSS_TEXCOORDINDEX:
        // Each stage starts with the texture coordinate set of its own number, so stage 3 gives 3.
        return static_cast<uint32_t>(stage);
    default:
        // Reached by valid states with a zero default, such as TEXTURETRANSFORMFLAGS, and by
        // numbers that aren't states at all.
        return 0;
    }
}

} // namespace kv::platform
