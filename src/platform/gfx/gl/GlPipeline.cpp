/*
 * Gives a vertex element, named by usage and index, the attribute location at which the pipelines
 * read it. Most usages have one location and accept only index 0; colours and texture coordinates
 * take a run of consecutive ones.
 */
#include "platform/gfx/gl/GlPipeline.h"

namespace kv::platform {

GLuint glAttributeOf(GfxDeclUsage usage, uint8_t usageIndex)
{
    switch (usage) {
    case GFX_DECLUSAGE_POSITION: return usageIndex == 0 ? GL_ATTRIBUTE_POSITION : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? GL_ATTRIBUTE_BLENDWEIGHT : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_BLENDINDICES: return usageIndex == 0 ? GL_ATTRIBUTE_BLENDINDICES : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_NORMAL: return usageIndex == 0 ? GL_ATTRIBUTE_NORMAL : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_PSIZE: return usageIndex == 0 ? GL_ATTRIBUTE_PSIZE : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_COLOR:
        return usageIndex < 2 ? GL_ATTRIBUTE_COLOR0 + usageIndex : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_TANGENT: return usageIndex == 0 ? GL_ATTRIBUTE_TANGENT : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_BINORMAL: return usageIndex == 0 ? GL_ATTRIBUTE_BINORMAL : GL_ATTRIBUTE_NONE;
    case GFX_DECLUSAGE_TEXCOORD:
        // The limit is 16 - 9 = 7, so sets 0 to 6 get locations 9 to 15. Set 7 would reach 16,
        // past the last location, and gets GL_ATTRIBUTE_NONE.
        return usageIndex < GL_ATTRIBUTE_COUNT - GL_ATTRIBUTE_TEXCOORD0 ? GL_ATTRIBUTE_TEXCOORD0 + usageIndex
                                                                         : GL_ATTRIBUTE_NONE;
    }
    return GL_ATTRIBUTE_NONE;
}

} // namespace kv::platform
