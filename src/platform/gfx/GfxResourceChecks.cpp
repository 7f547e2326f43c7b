/*
 * Decides whether the arguments for creating a resource or a back buffer are acceptable, before
 * anything is created. The checks read only their arguments and the caps, and answer GFX_OK or
 * GFX_ERR_INVALID_CALL. They share the small helpers for pool, size and sample type;
 * gfxCheckTexture is the one that also writes, filling in the level count.
 */
#include "platform/gfx/GfxResourceChecks.h"

namespace kv::platform {

namespace {

// A usage bit missing from this mask makes the buffer and texture checks refuse the call, so a new
// flag has to be added here as well.
constexpr uint32_t KNOWN_USAGE = GFX_USAGE_RENDERTARGET | GFX_USAGE_DEPTHSTENCIL | GFX_USAGE_WRITEONLY
    | GFX_USAGE_SOFTWAREPROCESSING | GFX_USAGE_DONOTCLIP | GFX_USAGE_POINTS | GFX_USAGE_DYNAMIC
    | GFX_USAGE_AUTOGENMIPMAP;

// Relies on DEFAULT being the lowest pool number and SCRATCH the highest.
bool validPool(GfxPool pool)
{
    return pool >= GFX_POOL_DEFAULT && pool <= GFX_POOL_SCRATCH;
}

bool validSize(const GfxCaps& caps, int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= caps.maxTextureWidth && height <= caps.maxTextureHeight;
}

bool validMultisample(GfxMultisampleType type)
{
    return type == GFX_MULTISAMPLE_NONE || type == GFX_MULTISAMPLE_NONMASKABLE || (type >= 2 && type <= 16);
}

} // namespace

// Narrower than gfxIsTextureFormat: R8G8B8, L8 and the compressed formats can be textures but not
// render targets.
bool gfxIsRenderTargetFormat(GfxFormat format)
{
    switch (format) {
    case GFX_FORMAT_A8R8G8B8: case GFX_FORMAT_X8R8G8B8: case GFX_FORMAT_R5G6B5: case GFX_FORMAT_X1R5G5B5:
    case GFX_FORMAT_A1R5G5B5: case GFX_FORMAT_A4R4G4B4: case GFX_FORMAT_A8:
        return true;
    default:
        return false;
    }
}

int32_t gfxSampleCount(GfxMultisampleType type)
{
    return type >= 2 && type <= 16 ? static_cast<int32_t>(type) : 0;
}

GfxResult gfxCheckBuffer(int32_t size, uint32_t usage, GfxPool pool)
{
    // A zero-length buffer is refused: callers skip empty streams instead.
    if (size <= 0 || (usage & ~KNOWN_USAGE) != 0 || (usage & (GFX_USAGE_RENDERTARGET | GFX_USAGE_DEPTHSTENCIL)) != 0
        || !validPool(pool) || ((usage & GFX_USAGE_DYNAMIC) != 0 && pool == GFX_POOL_MANAGED)) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult gfxCheckIndexBuffer(int32_t size, uint32_t usage, GfxFormat format, GfxPool pool)
{
    // 32-bit indices are refused although INDEX32 is a known format; gfxPackIndices16 narrows them
    // beforehand.
    return format == GFX_FORMAT_INDEX16 ? gfxCheckBuffer(size, usage, pool) : GFX_ERR_INVALID_CALL;
}

// `levels` is read and written and must not be null. A 0 asks for the full chain and is replaced
// by its length, so 256x64 comes back as 9, while a request for 10 is refused. On failure the
// value stays as it was.
GfxResult gfxCheckTexture(const GfxCaps& caps, int32_t width, int32_t height, int32_t* levels, uint32_t usage,
    GfxFormat format, GfxPool pool)
{
    if (!validSize(caps, width, height) || !gfxIsTextureFormat(format) || !validPool(pool)
        || (usage & ~KNOWN_USAGE) != 0 || (usage & GFX_USAGE_DEPTHSTENCIL) != 0 || *levels < 0) {
        return GFX_ERR_INVALID_CALL;
    }
    const int32_t full = gfxFullMipCount(width, height);
    if (*levels > full) {
        return GFX_ERR_INVALID_CALL;
    }
    // The same rule as for buffers: dynamic contents and the managed pool exclude each other.
    if ((usage & GFX_USAGE_DYNAMIC) != 0 && pool == GFX_POOL_MANAGED) {
        return GFX_ERR_INVALID_CALL;
    }
    // A render target texture must be in the default pool as well as in a drawable format.
    if ((usage & GFX_USAGE_RENDERTARGET) != 0 && (pool != GFX_POOL_DEFAULT || !gfxIsRenderTargetFormat(format))) {
        return GFX_ERR_INVALID_CALL;
    }
    if ((usage & GFX_USAGE_AUTOGENMIPMAP) != 0 && gfxIsCompressed(format)) {
        return GFX_ERR_INVALID_CALL;
    }
    // Filled in only after the last check, which keeps a refused call free of side effects.
    if (*levels == 0) {
        *levels = full;
    }
    return GFX_OK;
}

GfxResult gfxCheckRenderTarget(const GfxCaps& caps, int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample)
{
    if (!validSize(caps, width, height) || !gfxIsRenderTargetFormat(format) || !validMultisample(multiSample)) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult gfxCheckDepthStencil(const GfxCaps& caps, int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample)
{
    if (!validSize(caps, width, height) || !gfxIsDepthFormat(format) || !validMultisample(multiSample)) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult gfxCheckOffscreenPlain(const GfxCaps& caps, int32_t width, int32_t height, GfxFormat format, GfxPool pool)
{
    // Only the two CPU-side pools are accepted; the default and managed pools are refused here.
    if (!validSize(caps, width, height) || !gfxIsTextureFormat(format)
        || (pool != GFX_POOL_SYSTEMMEM && pool != GFX_POOL_SCRATCH)) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

GfxResult gfxCheckPresentParameters(const GfxCaps& caps, const GfxPresentParameters& parameters)
{
    const bool formatOk = parameters.backBufferFormat == GFX_FORMAT_A8R8G8B8
        || parameters.backBufferFormat == GFX_FORMAT_X8R8G8B8;
    // The depth format matters only when the automatic depth buffer is requested; otherwise any
    // value passes.
    const bool depthOk = !parameters.enableAutoDepthStencil || gfxIsDepthFormat(parameters.autoDepthStencilFormat);
    const bool swapOk = parameters.swapEffect >= GFX_SWAP_DISCARD && parameters.swapEffect <= GFX_SWAP_COPY;
    // Multisampling needs a discarded back buffer, as the copy swap reads it back.
    const bool multisampleOk = validMultisample(parameters.multiSampleType)
        && (parameters.multiSampleType == GFX_MULTISAMPLE_NONE || parameters.swapEffect == GFX_SWAP_DISCARD);
    // The size must be given explicitly, as 0 is refused and not taken to mean the window's size.
    // A back buffer count of 0 passes, and 3 is the most.
    if (!validSize(caps, parameters.backBufferWidth, parameters.backBufferHeight) || !formatOk || !depthOk || !swapOk
        || !multisampleOk || parameters.backBufferCount < 0 || parameters.backBufferCount > 3) {
        return GFX_ERR_INVALID_CALL;
    }
    return GFX_OK;
}

} // namespace kv::platform
