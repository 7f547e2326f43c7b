// Sampler states, texture-stage states, transform slots and their values.
// The numbers are the ones the renderer keeps in its tables; the float-valued
// states (MIPMAPLODBIAS, BUMPENV*) carry the bit pattern of the float.
#pragma once

#include <cstdint>

namespace kv::platform {

// Numbering starts at 1, so slot 0 of a table indexed by state stays unused.
enum GfxSamplerState : int32_t {
    GFX_SAMP_ADDRESSU = 1,
    GFX_SAMP_ADDRESSV = 2,
    GFX_SAMP_ADDRESSW = 3,
    GFX_SAMP_BORDERCOLOR = 4,
    GFX_SAMP_MAGFILTER = 5,
    GFX_SAMP_MINFILTER = 6,
    GFX_SAMP_MIPFILTER = 7,
    GFX_SAMP_MIPMAPLODBIAS = 8, // float
    GFX_SAMP_MAXMIPLEVEL = 9,
    GFX_SAMP_MAXANISOTROPY = 10,
    GFX_SAMP_SRGBTEXTURE = 11,
    GFX_SAMP_ELEMENTINDEX = 12,
    GFX_SAMP_DMAPOFFSET = 13,
};
// One past the highest state, so an array of this size can be indexed by the state number
// directly. Raise it with any new state.
inline constexpr int32_t GFX_SAMP_LIMIT = 14;

// The numbers have gaps, at 12 to 21, 25 and 29 to 31, so being below the limit does not make a
// number a state.
enum GfxTextureStageState : int32_t {
    GFX_TSS_COLOROP = 1,
    GFX_TSS_COLORARG1 = 2,
    GFX_TSS_COLORARG2 = 3,
    GFX_TSS_ALPHAOP = 4,
    GFX_TSS_ALPHAARG1 = 5,
    GFX_TSS_ALPHAARG2 = 6,
    GFX_TSS_BUMPENVMAT00 = 7, // float
    GFX_TSS_BUMPENVMAT01 = 8,
    GFX_TSS_BUMPENVMAT10 = 9,
    GFX_TSS_BUMPENVMAT11 = 10,
    GFX_TSS_TEXCOORDINDEX = 11,
    GFX_TSS_BUMPENVLSCALE = 22,
    GFX_TSS_BUMPENVLOFFSET = 23,
    GFX_TSS_TEXTURETRANSFORMFLAGS = 24,
    GFX_TSS_COLORARG0 = 26,
    GFX_TSS_ALPHAARG0 = 27,
    GFX_TSS_RESULTARG = 28,
    GFX_TSS_CONSTANT = 32,
};
// One past GFX_TSS_CONSTANT; a table of this size has room for the gaps as well.
inline constexpr int32_t GFX_TSS_LIMIT = 33;

// No operation has the value 0, so a zero-filled stage table does not mean GFX_TOP_DISABLE.
enum GfxTextureOp : uint32_t {
    GFX_TOP_DISABLE = 1,
    GFX_TOP_SELECTARG1 = 2,
    GFX_TOP_SELECTARG2 = 3,
    GFX_TOP_MODULATE = 4,
    GFX_TOP_MODULATE2X = 5,
    GFX_TOP_MODULATE4X = 6,
    GFX_TOP_ADD = 7,
    GFX_TOP_ADDSIGNED = 8,
    GFX_TOP_ADDSIGNED2X = 9,
    GFX_TOP_SUBTRACT = 10,
    GFX_TOP_ADDSMOOTH = 11,
    GFX_TOP_BLENDDIFFUSEALPHA = 12,
    GFX_TOP_BLENDTEXTUREALPHA = 13,
    GFX_TOP_BLENDFACTORALPHA = 14,
    GFX_TOP_BLENDTEXTUREALPHAPM = 15,
    GFX_TOP_BLENDCURRENTALPHA = 16,
    GFX_TOP_PREMODULATE = 17,
    GFX_TOP_MODULATEALPHA_ADDCOLOR = 18,
    GFX_TOP_MODULATECOLOR_ADDALPHA = 19,
    GFX_TOP_MODULATEINVALPHA_ADDCOLOR = 20,
    GFX_TOP_MODULATEINVCOLOR_ADDALPHA = 21,
    GFX_TOP_BUMPENVMAP = 22,
    GFX_TOP_BUMPENVMAPLUMINANCE = 23,
    GFX_TOP_DOTPRODUCT3 = 24,
    GFX_TOP_MULTIPLYADD = 25,
    GFX_TOP_LERP = 26,
};

// The values 0 to 6 choose a source, and 0x10 and 0x20 are modifier bits added to it: 0x12 is the
// complement of the texture.
enum GfxTextureArg : uint32_t {
    GFX_TA_DIFFUSE = 0,
    GFX_TA_CURRENT = 1,
    GFX_TA_TEXTURE = 2,
    GFX_TA_TFACTOR = 3,
    GFX_TA_SPECULAR = 4,
    GFX_TA_TEMP = 5,
    GFX_TA_CONSTANT = 6,
    GFX_TA_COMPLEMENT = 0x10,
    GFX_TA_ALPHAREPLICATE = 0x20,
};

// PROJECTED is a bit combined with a count: 259 is COUNT3 with projection. Mask it off before
// comparing the count.
enum GfxTextureTransformFlags : uint32_t {
    GFX_TTFF_DISABLE = 0,
    GFX_TTFF_COUNT1 = 1,
    GFX_TTFF_COUNT2 = 2,
    GFX_TTFF_COUNT3 = 3,
    GFX_TTFF_COUNT4 = 4,
    GFX_TTFF_PROJECTED = 256,
};

enum GfxTextureAddress : uint32_t {
    GFX_TADDRESS_WRAP = 1,
    GFX_TADDRESS_MIRROR = 2,
    GFX_TADDRESS_CLAMP = 3,
    GFX_TADDRESS_BORDER = 4,
    GFX_TADDRESS_MIRRORONCE = 5,
};

// Texture slots are consecutive, so stage n uses GFX_TS_TEXTURE0 + n: stage 3 is 19.
enum GfxTransformState : int32_t {
    GFX_TS_VIEW = 2,
    GFX_TS_PROJECTION = 3,
    GFX_TS_TEXTURE0 = 16,
    GFX_TS_TEXTURE7 = 23,
    GFX_TS_WORLD = 256,
};

// Texture stages and samplers a device has.
inline constexpr int32_t GFX_MAX_TEXTURE_STAGES = 8;
// Sampler indices run from 0 to 15, past the last texture stage, so loops over samplers need this
// limit and not the stage one.
inline constexpr int32_t GFX_MAX_SAMPLERS = 16;

uint32_t gfxDefaultSamplerState(int32_t state);
// Unlike the sampler default, this one also takes the stage.
uint32_t gfxDefaultTextureStageState(int32_t stage, int32_t state);
bool gfxIsSamplerState(int32_t state);
bool gfxIsTextureStageState(int32_t state);

} // namespace kv::platform
