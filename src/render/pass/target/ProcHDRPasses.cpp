// The full-screen passes of post-processing: the copy of the back buffer,
// one direction of a separable blur, the bloom's bright pass and the depth
// of field. Each draws the 2D layer's unit quad over the whole destination
// through the screen camera, then puts the scene camera back.
#include "render/pass/target/ProcRenderTargets.h"

#include "core/log/Logger.h"
#include "platform/gfx/GfxMath.h"
#include "render/pass/PassContext.h"
#include "render/device/VideoCore.h"
#include "render/device/ViewportFit.h"
#include "render/pass/batch/ScreenMatrices.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/shader/VertexData.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/target/PostFilters.h"
#include "render/resource/texture/TextureRef.h"

namespace kv {

using platform::GfxMatrix;

namespace {

// The filters a source is sampled with: linear, and point for the sharp
// source of the depth of field.
constexpr int32_t SAMPLER_KIND_LINEAR = 0;
constexpr int32_t SAMPLER_KIND_POINT = 17;
// Depth comparisons of the pass frame: less or equal around it, always inside.
constexpr int32_t ZFUNC_LESS_EQUAL = 6;
constexpr int32_t ZFUNC_ALWAYS = 1;
// Opaque without depth writes.
constexpr int32_t BLEND_MODE_OPAQUE_NO_DEPTH_WRITE = 1;

// Null covers both a reference without a handler and a handler whose texture is not there, so
// callers need one test before they read a size.
const DXTextureHandler* allocatedHandler(const TextureRef& source)
{
    const DXTextureHandler* handler = source.currentHandler();
    return handler && handler->texture() ? handler : nullptr;
}

// A sampler variable may occupy several registers, and the texture is bound to each stage of them;
// negative entries are skipped. A program that does not use the variable costs nothing.
void bindSampler(PassContext& render, const ShaderProgram* pixel, int32_t variable, TextureRef& texture,
    int32_t samplerKind)
{
    const VertexData* sampler = pixel ? pixel->binding(variable) : nullptr;
    if (!sampler)
        return;
    for (const int32_t stage : sampler->registers())
        if (stage >= 0)
            texture.bindOverScreen(render.textureBinding(), samplerKind, stage);
}

// A missing program or a variable the program does not use is passed over, so runPass can offer
// every matrix to whichever program it gets.
void setMatrix(ShaderProgram* program, int32_t variable, const GfxMatrix& matrix)
{
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setMatrix(matrix, MATRIX_PLAIN);
}

void setClock(const ShaderGlobals& globals, ShaderProgram* program)
{
    if (VertexData* clock = program ? program->binding(SV_TIME) : nullptr)
        clock->setValues(globals.time, globals.timeSquared, globals.inverseTime, 0.0f);
}

} // namespace

// `which` is put straight before the word "source" in the message, so it is either empty or ends
// in a space, as "full " does.
bool ProcHDR::sourceAllocated(const TextureRef& source, const char* which) const
{
    if (allocatedHandler(source))
        return true;
    return logger().error("Can't generate [%s] procedure texture: %ssource not allocated", name().c_str(), which);
}

// The frame shared by the blur, bright and depth of field passes. `constants` is called once,
// after both programs are set and before the quad is drawn, with the pixel program or null; it
// uploads what differs between the passes and binds their sources. It runs inside this call, so it
// may capture the caller's locals by reference.
template <typename Constants>
bool ProcHDR::runPass(PassContext& render, int32_t pixelProgram, const Constants& constants)
{
    if (!beginScene(true))
        return true; // the destination keeps what it held
    ShaderCore& shaders = render.shaders();
    DeviceStateCache& cache = render.stateCache();
    const GfxMatrix& view = screenViewMatrix();
    const GfxMatrix& projection = screenProjectionMatrix();
    GfxMatrix viewInverse;
    float determinant = 0.0f;
    // A view that cannot be inverted falls back to the identity, so the vertex program still gets
    // a defined matrix.
    if (!platform::gfxMatrixInverse(&viewInverse, &determinant, view))
        viewInverse = GfxMatrix::identity();
    const GfxMatrix viewProjection = platform::gfxMultiply(view, projection);
    cache.setTransform(CT_VIEW, view);
    cache.setTransform(CT_PROJECTION, projection);
    ShaderStateBlock& state = shaders.stateBlock();
    state.setZFunc(ZFUNC_LESS_EQUAL);
    ShaderProgram* vertex = shaders.setVertexProgram(VERTEX_PROGRAM_PLAIN);
    ShaderProgram* pixel = shaders.setPixelProgram(pixelProgram);
    // The size is the destination's own, since the texel offsets in the quad's translation are
    // fractions of the target being drawn into.
    const GfxMatrix quad = screenQuadMatrix(static_cast<float>(width()), static_cast<float>(height()),
        render.settings().HDR_texelX_offset, render.settings().HDR_texelY_offset);
    setMatrix(vertex, SV_WORLD, quad);
    // Vectors are rows here, so products read from left to right: quad to world, then view, then
    // projection.
    setMatrix(vertex, SV_WORLD_VIEW_PROJECTION, platform::gfxMultiply(quad, viewProjection));
    setMatrix(vertex, SV_WORLD_VIEW, platform::gfxMultiply(quad, view));
    setMatrix(vertex, SV_VIEW_PROJECTION, viewProjection);
    setMatrix(vertex, SV_VIEW_INVERSE, viewInverse);
    setClock(shaders.globals(), vertex);
    setClock(shaders.globals(), pixel);
    constants(pixel);
    // The vertex program gets plain ones in this variable; the bright pass uses the same variable
    // of the pixel program for its bloom values.
    if (VertexData* texelScale = vertex ? vertex->binding(SV_TT0) : nullptr)
        texelScale->setValues(1.0f, 1.0f, 0.0f, 0.0f);
    state.setAlphaTest(ALPHA_TEST_OFF);
    state.setBlend(BLEND_MODE_OPAQUE_NO_DEPTH_WRITE);
    state.setCull(CULL_MODE_NONE);
    state.setFog(FOG_MODE_OFF, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f});
    // With this comparison and the blend mode above, the quad neither depends on the depth buffer
    // nor changes it.
    state.setZFunc(ZFUNC_ALWAYS);
    cache.setRenderState(CRS_FILLMODE, platform::GFX_FILL_SOLID);
    // Without the layer's quad the destination stays as the pass cleared it.
    (void)render.drawScreenQuad();
    state.setZFunc(ZFUNC_LESS_EQUAL);
    // The screen camera went into the state cache while the shader globals were only read, so the
    // scene's camera is still there to be put back.
    shaders.restoreCameraMatrices();
    (void)endScene();
    return true;
}

// Copies the picture from the back buffer by a device stretch, without a scene or a shader, so the
// target need not be drawable. The area comes from fitting the video mode's resolution into the
// back buffer under the fixed aspect setting.
bool ProcHDR::captureBackBuffer(PassContext& render)
{
    platform::GfxDevice* device = environment().device;
    if (texture2D() == nullptr || device == nullptr)
        return false;
    const platform::GfxPresentParameters& back = device->presentParameters();
    const VideoSettings& mode = render.video().currentSettings();
    const platform::GfxViewport whole {0, 0, back.backBufferWidth, back.backBufferHeight, 0.0f, 1.0f};
    const platform::GfxViewport fitted =
        fitViewportToAspect(whole, back.backBufferWidth, back.backBufferHeight, mode.res_width, mode.res_height,
            render.settings().fixed_aspect_ratio);
    platform::GfxSurface* level = texture2D()->surfaceLevel(0);
    platform::GfxSurface* source = device->backBuffer();
    bool copied = false;
    if (level && source) {
        const bool sameSize = fitted.width == width() && fitted.height == height();
        // The rectangle holds edges, not a size: an area at x = 240 that is 1440 wide runs from
        // 240 to 1680.
        const platform::GfxRect rect {fitted.x, fitted.y, fitted.x + fitted.width, fitted.y + fitted.height};
        copied = platform::gfxSucceeded(
            device->stretchRect(source, sameSize ? nullptr : &rect, level, nullptr, platform::GFX_TEXF_NONE));
    }
    // Set whether or not the copy worked; the return value alone tells the caller about the copy.
    setAlpha(true);
    return copied;
}

// Blurs along the direction given by the offsets, so a full separable blur takes two calls, the
// second reading what the first drew. False means a missing texture here or in the source; a scene
// that could not begin still gives true.
bool ProcHDR::renderBlur(PassContext& render, int32_t shift, TextureRef& source, float offsetX, float offsetY,
    float coefficient, int32_t pixelProgram)
{
    if (texture2D() == nullptr)
        return false;
    if (!sourceAllocated(source, ""))
        return false;
    // The dereference relies on sourceAllocated having just made the same lookup.
    const DXTextureHandler& from = *allocatedHandler(source);
    const float scale = blurOffsetScale(shift);
    // Scaled before the pass starts, because the callback below sees these parameters by
    // reference. A shift of -1 turns an offset of 1 into 0.5.
    offsetX *= scale;
    offsetY *= scale;
    return runPass(render, pixelProgram, [&](ShaderProgram* pixel) {
        if (!pixel)
            return;
        setFilterConstants(*pixel, render.settings(), static_cast<float>(width()), static_cast<float>(height()),
            offsetX, offsetY, coefficient, static_cast<float>(from.width()), static_cast<float>(from.height()));
        bindSampler(render, pixel, SV_DIFFUSE_MAP, source, SAMPLER_KIND_LINEAR);
    });
}

// `bloom` goes to the pixel program unchanged as the first three components of one vector. The
// source is read at its own size through a linear sampler, with no filter tables.
bool ProcHDR::renderBright(PassContext& render, TextureRef& source, const std::array<float, 3>& bloom)
{
    if (texture2D() == nullptr)
        return false;
    if (!sourceAllocated(source, ""))
        return false;
    return runPass(render, PIXEL_PROGRAM_BRIGHT, [&](ShaderProgram* pixel) {
        if (!pixel)
            return;
        if (VertexData* values = pixel->binding(SV_TT0))
            values->setValues(bloom[0], bloom[1], bloom[2], 0.0f);
        bindSampler(render, pixel, SV_DIFFUSE_MAP, source, SAMPLER_KIND_LINEAR);
    });
}

bool ProcHDR::renderDepthOfField(PassContext& render, TextureRef& full, TextureRef& blurred)
{
    if (texture2D() == nullptr)
        return false;
    // The check stops at the first missing source, so one call logs at most one of the two.
    if (!sourceAllocated(full, "full ") || !sourceAllocated(blurred, "blur "))
        return false;
    const DXTextureHandler& sharp = *allocatedHandler(full);
    const DXTextureHandler& soft = *allocatedHandler(blurred);
    const RenderSettings& settings = render.settings();
    const int32_t program = settings.HDR_debug_poisson ? PIXEL_PROGRAM_DEPTH_OF_FIELD_DEBUG
                                                       : PIXEL_PROGRAM_DEPTH_OF_FIELD;
    return runPass(render, program, [&](ShaderProgram* pixel) {
        if (!pixel)
            return;
        // The blurred texture's size stands in the destination's place, so that the low tap table
        // steps in its texels while the other tables step in those of the sharp one.
        setFilterConstants(*pixel, settings, static_cast<float>(soft.width()), static_cast<float>(soft.height()),
            settings.HDR_depth_bloor_offsetX, settings.HDR_depth_bloor_offsetY, 0.0f,
            static_cast<float>(sharp.width()), static_cast<float>(sharp.height()));
        bindSampler(render, pixel, SV_DIFFUSE_MAP, full, SAMPLER_KIND_POINT);
        bindSampler(render, pixel, SV_LIGHT_MAP, blurred, SAMPLER_KIND_LINEAR);
    });
}

} // namespace kv
