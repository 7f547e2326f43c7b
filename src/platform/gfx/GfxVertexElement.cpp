/*
 * Gives the byte size of vertex element types and checks whole declarations. The check walks the
 * elements in order and stops at the first one it refuses, so the reason describes that one alone.
 * A size of 0 doubles as its test for an unknown type, so a new type needs a size before
 * declarations can use it.
 */
#include "platform/gfx/GfxVertexElement.h"

namespace kv::platform {

int32_t gfxDeclTypeSize(GfxDeclType type)
{
    switch (type) {
    case GFX_DECLTYPE_FLOAT1: return 4;
    case GFX_DECLTYPE_FLOAT2: return 8;
    case GFX_DECLTYPE_FLOAT3: return 12;
    case GFX_DECLTYPE_FLOAT4: return 16;
    case GFX_DECLTYPE_COLOR: return 4;
    case GFX_DECLTYPE_UBYTE4: return 4;
    case GFX_DECLTYPE_SHORT2: return 4;
    case GFX_DECLTYPE_SHORT4: return 8;
    case GFX_DECLTYPE_UBYTE4N: return 4;
    }
    // Reached when the byte holds a value outside the enumerators.
    return 0;
}

namespace {

bool knownUsage(GfxDeclUsage usage)
{
    // A new usage must be listed here too, or declarations with it are refused.
    switch (usage) {
    case GFX_DECLUSAGE_POSITION: case GFX_DECLUSAGE_BLENDWEIGHT: case GFX_DECLUSAGE_BLENDINDICES:
    case GFX_DECLUSAGE_NORMAL: case GFX_DECLUSAGE_PSIZE: case GFX_DECLUSAGE_TEXCOORD: case GFX_DECLUSAGE_TANGENT:
    case GFX_DECLUSAGE_BINORMAL: case GFX_DECLUSAGE_COLOR:
        return true;
    }
    return false;
}

} // namespace

bool gfxValidateDeclaration(const std::vector<GfxVertexElement>& elements, int32_t maxStreams, const char** why)
{
    const char* ignored = nullptr;
    // A null why is redirected to a local, so the branches below can write a reason
    // unconditionally.
    const char** reason = why ? why : &ignored;
    if (elements.empty()) {
        *reason = "no elements";
        return false;
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        const GfxVertexElement& element = elements[i];
        if (gfxDeclTypeSize(element.type) == 0) {
            *reason = "unknown element type";
            return false;
        }
        if (!knownUsage(element.usage) || element.usageIndex > 15) {
            *reason = "unknown element usage";
            return false;
        }
        if (element.method != GFX_DECLMETHOD_DEFAULT) {
            *reason = "unsupported element method";
            return false;
        }
        if (element.stream >= maxStreams) {
            *reason = "stream out of range";
            return false;
        }
        // Compares with earlier elements only, so each pair is met once. TEXCOORD 0 and TEXCOORD 1
        // may coexist; TEXCOORD 0 twice fails, even in different streams.
        for (size_t j = 0; j < i; ++j) {
            if (elements[j].usage == element.usage && elements[j].usageIndex == element.usageIndex) {
                *reason = "usage declared twice";
                return false;
            }
        }
    }
    return true;
}

} // namespace kv::platform
