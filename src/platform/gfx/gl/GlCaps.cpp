/*
 * Fills the limits and renderer capabilities from the context that is current, which must be bound
 * before the call. Numeric limits and extensions are asked of GL, while the device, presentation,
 * addressing and shader model entries are fixed values. The renderer name is copied early because
 * the anisotropy decision reads it.
 */
#include "platform/gfx/gl/GlCaps.h"

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/gl/GlApi.h"

#include <cstring>

namespace kv::platform {

namespace {

// Asks for the extensions one by one, so whole names are compared and a longer name can't match by
// its prefix.
bool hasExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0) {
            return true;
        }
    }
    return false;
}

// Cuts the text to fit: a 128-byte field gets at most 127 characters. strncpy writes no terminator
// when it cuts, hence the last line. A null string from GL becomes an empty one.
void copyText(char* out, size_t size, GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    std::strncpy(out, text ? text : "", size - 1);
    out[size - 1] = '\0';
}

} // namespace

bool glAnisotropyBounded(const char* renderer)
{
    // A substring test, as the renderer string carries more than the driver's name.
    return std::strstr(renderer, "llvmpipe") == nullptr;
}

bool glQueryLimits(GlLimits* limits)
{
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    copyText(limits->renderer, sizeof(limits->renderer), GL_RENDERER);
    copyText(limits->version, sizeof(limits->version), GL_VERSION);
    limits->s3tc = hasExtension("GL_EXT_texture_compression_s3tc");
    limits->anisotropic = (hasExtension("GL_ARB_texture_filter_anisotropic")
                              || hasExtension("GL_EXT_texture_filter_anisotropic"))
        && glAnisotropyBounded(limits->renderer);
    // Clip control is core since 4.5; older contexts have it only as an extension.
    limits->clipControl = major > 4 || (major == 4 && minor >= 5) || hasExtension("GL_ARB_clip_control");
    glGetIntegerv(GL_MAX_SAMPLES, &limits->maxSamples);

    GfxCaps& caps = limits->caps;
    caps.deviceType = GFX_DEVICE_HAL;
    caps.devCaps = GFX_DEVCAPS_HWTRANSFORMANDLIGHT | GFX_DEVCAPS_PUREDEVICE;
    caps.presentationIntervals = GFX_PRESENT_INTERVAL_IMMEDIATE | GFX_PRESENT_INTERVAL_ONE
        | GFX_PRESENT_INTERVAL_TWO | GFX_PRESENT_INTERVAL_THREE | GFX_PRESENT_INTERVAL_FOUR;
    caps.textureFilterCaps = GFX_FILTERCAPS_MINFPOINT | GFX_FILTERCAPS_MINFLINEAR | GFX_FILTERCAPS_MIPFPOINT
        | GFX_FILTERCAPS_MIPFLINEAR | GFX_FILTERCAPS_MAGFPOINT | GFX_FILTERCAPS_MAGFLINEAR;
    // Stays 1 without the filter, as the limit is queried only when the extension makes it a valid
    // name.
    GLfloat anisotropy = 1.0f;
    if (limits->anisotropic) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &anisotropy);
        caps.textureFilterCaps |= GFX_FILTERCAPS_MINFANISOTROPIC | GFX_FILTERCAPS_MAGFANISOTROPIC;
    }
    caps.maxAnisotropy = anisotropy >= 1.0f ? static_cast<int32_t>(anisotropy) : 1;
    // Copied after the anisotropic bits are added, so cube textures report them too.
    caps.cubeTextureFilterCaps = caps.textureFilterCaps;
    caps.textureAddressCaps = GFX_ADDRESSCAPS_WRAP | GFX_ADDRESSCAPS_MIRROR | GFX_ADDRESSCAPS_CLAMP
        | GFX_ADDRESSCAPS_BORDER | GFX_ADDRESSCAPS_INDEPENDENTUV | GFX_ADDRESSCAPS_MIRRORONCE;
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    caps.maxTextureWidth = maxTexture;
    caps.maxTextureHeight = maxTexture;
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
    caps.maxPointSize = pointSizes[1];
    // Shader model 2 programs run translated; the fixed pipeline is emulated.
    caps.vertexShaderMajor = 2;
    caps.pixelShaderMajor = 2;
    // The fields are filled even when this is false. A 4.4 context with the clip control extension
    // sets clipControl but is still refused.
    return (major > 4 || (major == 4 && minor >= 5)) && limits->clipControl;
}

} // namespace kv::platform
