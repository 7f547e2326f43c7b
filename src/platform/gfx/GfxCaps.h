// What a device type of an adapter can do. The renderer reads the capability
// bits to choose its rendering path, texture filters and addressing modes.
#pragma once

#include <cstdint>

namespace kv::platform {

enum GfxDevCaps : uint32_t {
    GFX_DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    GFX_DEVCAPS_PUREDEVICE = 0x100000,
};

enum GfxFilterCaps : uint32_t {
    GFX_FILTERCAPS_MINFPOINT = 0x100,
    GFX_FILTERCAPS_MINFLINEAR = 0x200,
    GFX_FILTERCAPS_MINFANISOTROPIC = 0x400,
    GFX_FILTERCAPS_MIPFPOINT = 0x10000,
    GFX_FILTERCAPS_MIPFLINEAR = 0x20000,
    GFX_FILTERCAPS_MAGFPOINT = 0x1000000,
    GFX_FILTERCAPS_MAGFLINEAR = 0x2000000,
    GFX_FILTERCAPS_MAGFANISOTROPIC = 0x4000000,
};

enum GfxAddressCaps : uint32_t {
    GFX_ADDRESSCAPS_WRAP = 0x1,
    GFX_ADDRESSCAPS_MIRROR = 0x2,
    GFX_ADDRESSCAPS_CLAMP = 0x4,
    GFX_ADDRESSCAPS_BORDER = 0x8,
    GFX_ADDRESSCAPS_INDEPENDENTUV = 0x10,
    GFX_ADDRESSCAPS_MIRRORONCE = 0x20,
};

// Bits of presentationIntervals: the GfxPresentInterval values.
struct GfxCaps {
    int32_t deviceType = 1;
    int32_t adapterOrdinal = 0;
    uint32_t devCaps = 0;
    uint32_t presentationIntervals = 0;
    uint32_t textureFilterCaps = 0;
    uint32_t cubeTextureFilterCaps = 0;
    uint32_t textureAddressCaps = 0;
    int32_t maxTextureWidth = 0;
    int32_t maxTextureHeight = 0;
    int32_t maxAnisotropy = 1;
    int32_t maxActiveLights = 8;
    int32_t maxUserClipPlanes = 1;
    int32_t maxTextureBlendStages = 8;
    int32_t maxSimultaneousTextures = 8;
    int32_t maxStreams = 4;
    int32_t maxPrimitiveCount = 0xFFFFF;
    int32_t maxVertexIndex = 0xFFFF;
    float maxPointSize = 64.0f;
    int32_t vertexShaderMajor = 0;
    int32_t vertexShaderMinor = 0;
    int32_t pixelShaderMajor = 0;
    int32_t pixelShaderMinor = 0;
    int32_t maxVertexShaderConstants = 256;
};

} // namespace kv::platform
