// Render states and their values. The numbers are the ones the renderer keeps
// in its state tables and logs. Some states carry a float: its bit pattern is
// the 32-bit value (gfxFloatState / gfxStateFloat convert).
#pragma once

#include <bit>
#include <cstdint>

namespace kv::platform {

// The numbers have gaps, so a table indexed by them holds unused slots; gfxIsRenderState tells
// which numbers are known. States marked float below must be set through gfxFloatState: a plain
// integer 1 would read back as a tiny fraction near 1.4e-45, not as 1.0.
enum GfxRenderState : int32_t {
    GFX_RS_ZENABLE = 7,
    GFX_RS_FILLMODE = 8,
    GFX_RS_SHADEMODE = 9,
    GFX_RS_ZWRITEENABLE = 14,
    GFX_RS_ALPHATESTENABLE = 15,
    GFX_RS_LASTPIXEL = 16,
    GFX_RS_SRCBLEND = 19,
    GFX_RS_DESTBLEND = 20,
    GFX_RS_CULLMODE = 22,
    GFX_RS_ZFUNC = 23,
    GFX_RS_ALPHAREF = 24,
    GFX_RS_ALPHAFUNC = 25,
    GFX_RS_DITHERENABLE = 26,
    GFX_RS_ALPHABLENDENABLE = 27,
    GFX_RS_FOGENABLE = 28,
    GFX_RS_SPECULARENABLE = 29,
    GFX_RS_FOGCOLOR = 34,
    // Takes a GfxFogMode, as does GFX_RS_FOGVERTEXMODE.
    GFX_RS_FOGTABLEMODE = 35,
    GFX_RS_FOGSTART = 36,   // float
    GFX_RS_FOGEND = 37,     // float
    GFX_RS_FOGDENSITY = 38, // float
    GFX_RS_RANGEFOGENABLE = 48,
    GFX_RS_STENCILENABLE = 52,
    GFX_RS_STENCILFAIL = 53,
    GFX_RS_STENCILZFAIL = 54,
    GFX_RS_STENCILPASS = 55,
    GFX_RS_STENCILFUNC = 56,
    GFX_RS_STENCILREF = 57,
    GFX_RS_STENCILMASK = 58,
    GFX_RS_STENCILWRITEMASK = 59,
    GFX_RS_TEXTUREFACTOR = 60,
    GFX_RS_WRAP0 = 128,
    GFX_RS_CLIPPING = 136,
    GFX_RS_LIGHTING = 137,
    GFX_RS_AMBIENT = 139,
    GFX_RS_FOGVERTEXMODE = 140,
    GFX_RS_COLORVERTEX = 141,
    GFX_RS_LOCALVIEWER = 142,
    GFX_RS_NORMALIZENORMALS = 143,
    GFX_RS_DIFFUSEMATERIALSOURCE = 145,
    GFX_RS_SPECULARMATERIALSOURCE = 146,
    GFX_RS_AMBIENTMATERIALSOURCE = 147,
    GFX_RS_EMISSIVEMATERIALSOURCE = 148,
    GFX_RS_VERTEXBLEND = 151,
    GFX_RS_CLIPPLANEENABLE = 152,
    GFX_RS_POINTSIZE = 154,     // float
    GFX_RS_POINTSIZE_MIN = 155, // float
    GFX_RS_POINTSPRITEENABLE = 156,
    GFX_RS_POINTSCALEENABLE = 157,
    GFX_RS_POINTSCALE_A = 158, // float
    GFX_RS_POINTSCALE_B = 159, // float
    GFX_RS_POINTSCALE_C = 160, // float
    GFX_RS_MULTISAMPLEANTIALIAS = 161,
    GFX_RS_MULTISAMPLEMASK = 162,
    GFX_RS_POINTSIZE_MAX = 166, // float
    GFX_RS_INDEXEDVERTEXBLENDENABLE = 167,
    // Takes GfxColorWrite bits, not a plain on or off: a value of 1 writes red alone.
    GFX_RS_COLORWRITEENABLE = 168,
    GFX_RS_TWEENFACTOR = 170, // float
    GFX_RS_BLENDOP = 171,
    GFX_RS_SCISSORTESTENABLE = 174,
    GFX_RS_SLOPESCALEDEPTHBIAS = 175, // float
    GFX_RS_ANTIALIASEDLINEENABLE = 176,
    GFX_RS_TWOSIDEDSTENCILMODE = 185,
    // These four follow the order of GFX_RS_STENCILFAIL to GFX_RS_STENCILFUNC, each 133 higher.
    GFX_RS_CCW_STENCILFAIL = 186,
    GFX_RS_CCW_STENCILZFAIL = 187,
    GFX_RS_CCW_STENCILPASS = 188,
    GFX_RS_CCW_STENCILFUNC = 189,
    GFX_RS_BLENDFACTOR = 193,
    GFX_RS_SRGBWRITEENABLE = 194,
    GFX_RS_DEPTHBIAS = 195, // float
    GFX_RS_SEPARATEALPHABLENDENABLE = 206,
    GFX_RS_SRCBLENDALPHA = 207,
    GFX_RS_DESTBLENDALPHA = 208,
    // The highest number in use. A state added above it needs GFX_RS_LIMIT raised too, or tables
    // of that size would be indexed past their end.
    GFX_RS_BLENDOPALPHA = 209,
};

// One past the highest render state number.
inline constexpr int32_t GFX_RS_LIMIT = 210;

// FALSE and TRUE match a plain 0 or 1, but USEW makes this a three-way value, so code must not
// test it against 1 to learn whether depth is on.
enum GfxZBufferType : uint32_t { GFX_ZB_FALSE = 0, GFX_ZB_TRUE = 1, GFX_ZB_USEW = 2 };
enum GfxFillMode : uint32_t { GFX_FILL_POINT = 1, GFX_FILL_WIREFRAME = 2, GFX_FILL_SOLID = 3 };
enum GfxShadeMode : uint32_t { GFX_SHADE_FLAT = 1, GFX_SHADE_GOURAUD = 2 };
enum GfxCull : uint32_t { GFX_CULL_NONE = 1, GFX_CULL_CW = 2, GFX_CULL_CCW = 3 };

// Numbering starts at 1, so a zeroed value is no valid factor. From 3 to 10 the plain factors are
// odd and each inverse is the number above: SRCALPHA is 5, INVSRCALPHA 6.
enum GfxBlend : uint32_t {
    GFX_BLEND_ZERO = 1,
    GFX_BLEND_ONE = 2,
    GFX_BLEND_SRCCOLOR = 3,
    GFX_BLEND_INVSRCCOLOR = 4,
    GFX_BLEND_SRCALPHA = 5,
    GFX_BLEND_INVSRCALPHA = 6,
    GFX_BLEND_DESTALPHA = 7,
    GFX_BLEND_INVDESTALPHA = 8,
    GFX_BLEND_DESTCOLOR = 9,
    GFX_BLEND_INVDESTCOLOR = 10,
    GFX_BLEND_SRCALPHASAT = 11,
    GFX_BLEND_BOTHSRCALPHA = 12,
    GFX_BLEND_BOTHINVSRCALPHA = 13,
    GFX_BLEND_BLENDFACTOR = 14,
    GFX_BLEND_INVBLENDFACTOR = 15,
};

// SUBTRACT takes the destination from the source and REVSUBTRACT the source from the destination,
// so swapping them changes the picture.
enum GfxBlendOp : uint32_t {
    GFX_BLENDOP_ADD = 1,
    GFX_BLENDOP_SUBTRACT = 2,
    GFX_BLENDOP_REVSUBTRACT = 3,
    GFX_BLENDOP_MIN = 4,
    GFX_BLENDOP_MAX = 5,
};

// The value minus 1 is a bit set: 1 for less, 2 for equal, 4 for greater. LESSEQUAL is 4, and 4 -
// 1 = 3 is less plus equal; NOTEQUAL is 6, and 5 is less plus greater. Renumbering would break
// that pattern.
enum GfxCmpFunc : uint32_t {
    GFX_CMP_NEVER = 1,
    GFX_CMP_LESS = 2,
    GFX_CMP_EQUAL = 3,
    GFX_CMP_LESSEQUAL = 4,
    GFX_CMP_GREATER = 5,
    GFX_CMP_NOTEQUAL = 6,
    GFX_CMP_GREATEREQUAL = 7,
    GFX_CMP_ALWAYS = 8,
};

// The SAT forms stop at the end of the range while INCR and DECR wrap around: with 8 stencil bits,
// 255 stays 255 under INCRSAT and becomes 0 under INCR.
enum GfxStencilOp : uint32_t {
    GFX_STENCILOP_KEEP = 1,
    GFX_STENCILOP_ZERO = 2,
    GFX_STENCILOP_REPLACE = 3,
    GFX_STENCILOP_INCRSAT = 4,
    GFX_STENCILOP_DECRSAT = 5,
    GFX_STENCILOP_INVERT = 6,
    GFX_STENCILOP_INCR = 7,
    GFX_STENCILOP_DECR = 8,
};

enum GfxFogMode : uint32_t { GFX_FOG_NONE = 0, GFX_FOG_EXP = 1, GFX_FOG_EXP2 = 2, GFX_FOG_LINEAR = 3 };
enum GfxMaterialSource : uint32_t { GFX_MCS_MATERIAL = 0, GFX_MCS_COLOR1 = 1, GFX_MCS_COLOR2 = 2 };

// Single bits meant to be combined: 15 writes all four channels, 7 leaves alpha untouched and 0
// writes no colour.
enum GfxColorWrite : uint32_t {
    GFX_COLORWRITE_RED = 1,
    GFX_COLORWRITE_GREEN = 2,
    GFX_COLORWRITE_BLUE = 4,
    GFX_COLORWRITE_ALPHA = 8,
};

inline uint32_t gfxFloatState(float value) { return std::bit_cast<uint32_t>(value); }
inline float gfxStateFloat(uint32_t value) { return std::bit_cast<float>(value); }

// The value every render state has on a new device.
uint32_t gfxDefaultRenderState(int32_t state);
// The state numbers this layer knows, for validation and tables.
bool gfxIsRenderState(int32_t state);

} // namespace kv::platform
