/*
 * Turns the calls of a stateful graphics device interface into OpenGL. Setters store what was
 * asked for in state_, then either send it to GL at once, as for viewport, scissor and render
 * states, or leave it for prepareDraw(), which binds targets, vertex array, textures, samplers and
 * program just before a draw. Rendering goes to an off-screen back buffer through
 * drawFramebuffer_, and present() copies that to the window, flipping its rows. Dirty flags and
 * records of what GL has bound save repeated calls, so code that changes a binding must keep them
 * in step. initialize() has to succeed before anything is drawn, and resourceDestroyed() removes
 * dying resources from the caches.
 */
#include "platform/gfx/gl/GlDevice.h"

#include "platform/gfx/GfxContentStamp.h"
#include "platform/gfx/GfxDrawChecks.h"
#include "platform/gfx/GfxMemorySurface.h"
#include "platform/gfx/GfxResourceChecks.h"
#include "platform/gfx/GfxTargetChecks.h"
#include "platform/gfx/gl/GlBuffer.h"
#include "platform/gfx/gl/GlCallQueue.h"
#include "platform/gfx/gl/GlProgramEpilogue.h"
#include "platform/gfx/gl/GlTextures.h"
#include "platform/gfx/gl/GlVertexArrayCache.h"
#include "platform/log/LogSink.h"

#include <algorithm>
#include <cstring>

namespace kv::platform {

namespace {

// The default case covers the one-refresh interval and values not listed here, so an unknown
// interval waits for one refresh rather than presenting unsynchronised.
int32_t swapInterval(uint32_t presentationInterval)
{
    switch (presentationInterval) {
    case GFX_PRESENT_INTERVAL_IMMEDIATE: return 0;
    case GFX_PRESENT_INTERVAL_TWO: return 2;
    case GFX_PRESENT_INTERVAL_THREE: return 3;
    case GFX_PRESENT_INTERVAL_FOUR: return 4;
    default: return 1;
    }
}

// Gives null for a null surface and for one that isn't backed by GL, such as a GfxMemorySurface.
// Callers use this as their type test, so they must check the result.
const GlSurface* asGl(const GfxSurface* surface)
{
    return dynamic_cast<const GlSurface*>(surface);
}

// Gives 0 for a null texture, which makes glBindTextureUnit empty the unit. A texture whose image
// has no GL name yet gives 0 too, and prepareDraw() has to tell the two cases apart.
GLuint textureName(const GfxBaseTexture* texture)
{
    if (const auto* plain = dynamic_cast<const GlTexture*>(texture)) {
        return plain->image().name();
    }
    if (const auto* cube = dynamic_cast<const GlCubeTexture*>(texture)) {
        return cube->image().name();
    }
    return 0;
}

// The signature and GLAPIENTRY are what GL's debug callback requires. Only messages of the error
// type are logged; performance hints and other notices are dropped. Synchronous debug output isn't
// switched on here, so the driver may report an error later than the call that caused it, and from
// another thread.
void GLAPIENTRY reportGlError(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*)
{
    if (type == GL_DEBUG_TYPE_ERROR) {
        logError("GL error: %s", message);
    }
}

} // namespace

// Sets up what stays the same for the device's whole life. The back buffer and the default states
// depend on the present parameters and are made in initialize().
GlDevice::GlDevice(std::shared_ptr<GlContext> context, const GlLimits& limits)
    : context_(std::move(context)), limits_(limits), link_(std::make_shared<GfxDeviceLink>()),
      gammaRamp_(gfxIdentityGammaRamp())
{
    // The link is handed to each resource the device creates. It is shared, so it can outlive the
    // device, and the destructor clears owner so that it doesn't point at a dead object.
    link_->owner = this;
    context_->setInUse(true);
    if (!context_->makeCurrent()) {
        logError("Can't make the GL context current");
    }
    // The first framebuffer stays bound for rendering. The other two are scratch objects for
    // copies: surfaces are attached for one blit and detached afterwards. glCreate* makes complete
    // objects at once, which the glNamed* calls need.
    glCreateFramebuffers(1, &drawFramebuffer_);
    glCreateFramebuffers(1, &readFramebuffer_);
    glCreateFramebuffers(1, &writeFramebuffer_);
    glCreateSamplers(GFX_MAX_SAMPLERS, samplers_.data());
    // Pixel rows are packed without padding. With GL's default alignment of 4, a row of three
    // one-byte pixels would be taken to occupy 4 bytes, and the rows after it would be read from
    // the wrong place.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Depth runs 0..1 in clip space; the window origin stays GL's, because
    // rendering itself is flipped.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // GL errors are faults of this layer: they go to the log.
    glEnable(GL_DEBUG_OUTPUT);
    glDebugMessageCallback(&reportGlError, nullptr);
    // GL writes fragment values as they are, without converting them from linear to sRGB, even
    // when the target has an sRGB format.
    glDisable(GL_FRAMEBUFFER_SRGB);
    pipeline_ = std::make_unique<GlShaderPipeline>();
    vertexArrays_ = std::make_unique<GlVertexArrayCache>();
}

// The surfaces go first, while the link still names this device and the context is still marked as
// in use. resourceDestroyed() dereferences pipeline_ and vertexArrays_, so both must outlive any
// surface whose destruction ends up there.
GlDevice::~GlDevice()
{
    backBuffer_.reset();
    autoDepthStencil_.reset();
    pipeline_.reset();
    vertexArrays_.reset();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteSamplers(GFX_MAX_SAMPLERS, samplers_.data());
    glDeleteFramebuffers(1, &drawFramebuffer_);
    glDeleteFramebuffers(1, &readFramebuffer_);
    glDeleteFramebuffers(1, &writeFramebuffer_);
    // Waits until GL has carried out the deletions above while the debug callback is still
    // installed, so that their errors can still be logged.
    glFinish();
    glDebugMessageCallback(nullptr, nullptr);
    glDisable(GL_DEBUG_OUTPUT);
    link_->owner = nullptr;
    context_->setInUse(false);
}

// Rejected parameters leave the device untouched. After the check this does the same as reset(),
// apart from the gfxContentWritten() call.
GfxResult GlDevice::initialize(const GfxPresentParameters& parameters)
{
    const GfxResult checked = gfxCheckPresentParameters(limits_.caps, parameters);
    if (gfxFailed(checked)) {
        return checked;
    }
    parameters_ = parameters;
    gfxContentWritten();
    return createFrameBuffers();
}

// Turns a multisample type into a GL sample count, limited to what the driver offers. For the
// non-maskable type the quality picks a power of two: 0 gives 2, 2 gives 8, 4 and above give 32.
// With quality 2 and maxSamples 4 the result is 4. A maxSamples of zero or less gives 0, which
// means no multisampling.
int32_t GlDevice::samplesOf(GfxMultisampleType type, int32_t quality) const
{
    if (type == GFX_MULTISAMPLE_NONMASKABLE) {
        return std::min(2 << std::clamp(quality, 0, 4), std::max(limits_.maxSamples, 0));
    }
    return std::min(gfxSampleCount(type), std::max(limits_.maxSamples, 0));
}

// More than one sample gives a renderbuffer, otherwise the surface gets a texture image with one
// level and one face. The copy code relies on this split: for a colour surface, isRenderbuffer()
// means its samples must be resolved before it can be scaled. The description keeps the
// multisample type asked for, even where samplesOf() lowered the count, and lockable matters only
// for the image case.
std::unique_ptr<GlSurface> GlDevice::makeColorSurface(int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample, int32_t quality, bool lockable)
{
    const GfxSurfaceDesc desc = gfxSurfaceDesc(format, GFX_RESOURCE_SURFACE, GFX_USAGE_RENDERTARGET, GFX_POOL_DEFAULT,
        width, height, multiSample, quality);
    const int32_t samples = samplesOf(multiSample, quality);
    const GlFormat gl = glFormatOf(format, limits_.s3tc);
    if (samples > 1) {
        GLuint renderbuffer = 0;
        glCreateRenderbuffers(1, &renderbuffer);
        glNamedRenderbufferStorageMultisample(renderbuffer, samples, gl.internalFormat, width, height);
        return std::make_unique<GlSurface>(link_, desc, renderbuffer);
    }
    auto image = std::make_unique<GlImage>(link_, format, gl, width, height, 1, 1);
    return std::make_unique<GlSurface>(link_, desc, std::move(image), lockable);
}

// Depth is kept in a renderbuffer whatever the sample count, so it can't be sampled as a texture.
// The count comes from samplesOf(), as for colour, because GL accepts a multisampled framebuffer
// only if the counts of its attachments agree.
std::unique_ptr<GlSurface> GlDevice::makeDepthSurface(int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample, int32_t quality)
{
    const GfxSurfaceDesc desc = gfxSurfaceDesc(format, GFX_RESOURCE_SURFACE, GFX_USAGE_DEPTHSTENCIL, GFX_POOL_DEFAULT,
        width, height, multiSample, quality);
    GLuint renderbuffer = 0;
    glCreateRenderbuffers(1, &renderbuffer);
    glNamedRenderbufferStorageMultisample(renderbuffer, samplesOf(multiSample, quality), glDepthFormatOf(format),
        width, height);
    return std::make_unique<GlSurface>(link_, desc, renderbuffer);
}

// Shared by initialize() and reset(). Builds the back buffer and the optional depth buffer from
// parameters_, returns the stored states to their defaults and brings GL in line with them. The
// targets must be in state_ before the render states are applied, because targetTraits() reads
// them from there.
GfxResult GlDevice::createFrameBuffers()
{
    // state_ holds plain pointers to the old surfaces, which the assignments below destroy, so it
    // has to let go of them first.
    state_.setRenderTarget(nullptr);
    state_.setDepthStencil(nullptr);
    backBuffer_ = makeColorSurface(parameters_.backBufferWidth, parameters_.backBufferHeight,
        parameters_.backBufferFormat, parameters_.multiSampleType, parameters_.multiSampleQuality, false);
    autoDepthStencil_.reset();
    if (parameters_.enableAutoDepthStencil) {
        autoDepthStencil_ = makeDepthSurface(parameters_.backBufferWidth, parameters_.backBufferHeight,
            parameters_.autoDepthStencilFormat, parameters_.multiSampleType, parameters_.multiSampleQuality);
    }
    // The targets, viewport and scissor are stored after this call, so the values for the new back
    // buffer are the ones that remain.
    state_.resetStates(autoDepthStencil_ != nullptr);
    state_.setRenderTarget(backBuffer_.get());
    state_.setDepthStencil(autoDepthStencil_.get());
    state_.setViewport(GfxStateStore::fullViewport(backBuffer_.get()));
    state_.setScissorRect({0, 0, parameters_.backBufferWidth, parameters_.backBufferHeight});
    targetsDirty_ = true;
    // Nothing bound before the reset is taken on trust: the program and the
    // vertex array are bound again by the next draw.
    pipeline_->forgetBinding();
    vertexArrays_->forgetBinding();
    // All samplers are marked stale and the units unsettled, so the next prepareDraw() goes
    // through each unit again.
    samplerDirty_.fill(true);
    boundTextures_.fill(0);
    boundTextureOwners_.fill(nullptr);
    textureUnitsSettled_ = false;
    bindTargets();
    glApplyAllRenderStates(state_, targetTraits());
    applyViewport();
    applyScissor();
    pipeline_->transformsChanged();
    // GL uses these constants for an attribute that has no array enabled. A draw whose vertices
    // carry no first colour reads opaque white, and one without a second colour reads zero in all
    // four channels.
    glVertexAttrib4f(GL_ATTRIBUTE_COLOR0, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(GL_ATTRIBUTE_COLOR1, 0.0f, 0.0f, 0.0f, 0.0f);
    if (!context_->setPresentation(parameters_.windowed, parameters_.backBufferWidth, parameters_.backBufferHeight,
            parameters_.fullScreenRefreshRate)) {
        // The window keeps its mode; drawing into it still works.
        logWarning("Can't present %ix%i %s", parameters_.backBufferWidth, parameters_.backBufferHeight,
            parameters_.windowed ? "in a window" : "full screen");
    }
    context_->setSwapInterval(swapInterval(parameters_.presentationInterval));
    // Checked once bindTargets() has attached both surfaces, since a mix of formats or sample
    // counts that the driver can't render to shows up only in the framebuffer as a whole.
    const GLenum status = glCheckNamedFramebufferStatus(drawFramebuffer_, GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logError("Can't make the GL back buffer (framebuffer status 0x%X)", static_cast<unsigned>(status));
        return GFX_ERR_NOT_AVAILABLE;
    }
    return GFX_OK;
}

// Clears each record that knows the resource by its address, because a new resource may later be
// given the same one. The pointer is only compared or looked up here, not dereferenced, as the
// object is already partly destroyed. state_ comes last because the first test still needs its
// target pointers.
void GlDevice::resourceDestroyed(const GfxResource* resource)
{
    // Makes the next bindTargets() detach the surface from drawFramebuffer_ and attach whatever
    // state_ holds by then.
    if (resource == state_.renderTarget() || resource == state_.depthStencil()) {
        targetsDirty_ = true;
    }
    // GL unbinds a deleted texture itself and may hand its name to the next
    // texture made, so a unit that held it must bind again. The resource is
    // known by its address: by now its texture part is already destroyed.
    textureUnitsSettled_ = false;
    for (size_t unit = 0; unit < boundTextures_.size(); ++unit) {
        if (boundTextureOwners_[unit] == resource) {
            boundTextures_[unit] = 0;
            boundTextureOwners_[unit] = nullptr;
        }
    }
    // The serial is looked up by address because it can no longer be read from the shader itself.
    // Resources that aren't shaders have no entry and pass through.
    const auto shader = shaderSerials_.find(resource);
    if (shader != shaderSerials_.end()) {
        pipeline_->removeShader(shader->second);
        shaderSerials_.erase(shader);
    }
    vertexArrays_->forget(resource);
    state_.forget(resource);
}

// Collects what the translation of render states must know about the current targets: whether
// colour is stored as alpha only, and how many depth bits there are. Without a depth surface 24
// bits stand in, so that there is still a number to work with.
GlTargetTraits GlDevice::targetTraits() const
{
    GlTargetTraits traits;
    const GfxSurface* target = state_.renderTarget();
    traits.alphaOnly = target && target->desc().format == GFX_FORMAT_A8;
    const GfxSurface* depth = state_.depthStencil();
    traits.depthBits = depth ? gfxFormatInfo(depth->desc().format).depthBits : 24;
    return traits;
}

// Rebuilds the back buffer and the automatic depth buffer and returns the states to their
// defaults, so callers must set their own states and targets again. Textures, buffers and shaders
// they created aren't touched here. A failed check changes nothing.
GfxResult GlDevice::reset(const GfxPresentParameters& parameters)
{
    const GfxResult checked = gfxCheckPresentParameters(limits_.caps, parameters);
    if (gfxFailed(checked)) {
        return checked;
    }
    parameters_ = parameters;
    return createFrameBuffers();
}

// The result is 1024 << 20, or 1,073,741,824, and it doesn't shrink as textures are created.
int64_t GlDevice::availableTextureMemory() const
{
    // GL does not tell; report what the renderer's budgets expect of a card
    // that holds everything.
    return int64_t {1024} << 20;
}

// Scenes don't nest: a second beginScene() before endScene() fails and leaves the first scene
// open.
GfxResult GlDevice::beginScene()
{
    if (state_.inScene()) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setInScene(true);
    return GFX_OK;
}

GfxResult GlDevice::endScene()
{
    if (!state_.inScene()) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setInScene(false);
    // The scene's last draws reach the driver now, not at the next frame's first call.
    glSettleQueuedCalls();
    return GFX_OK;
}

// Expects a non-empty area within the back buffer, which present() makes sure of. The blit names
// the target's rows from height down to 0, and that is what turns the picture over: in a window
// 720 rows high, surface row 0 lands in GL row 719, the top one. Linear filtering is used only
// when the sizes differ.
void GlDevice::blitToWindow(const GfxRect& from)
{
    int32_t width = 0;
    int32_t height = 0;
    context_->drawableSize(&width, &height);
    // A window can have no drawable area, for instance while minimised. There is nothing to copy
    // then, and present() still goes on to swap.
    if (width <= 0 || height <= 0) {
        return;
    }
    const GlSurface* source = backBuffer_.get();
    std::unique_ptr<GlSurface> resolved;
    GfxRect area = from;
    if (source->isRenderbuffer()) {
        // A multisampled frame is resolved at its own size first; only a
        // single-sampled image may be scaled and flipped.
        resolved = makeColorSurface(from.width(), from.height(), parameters_.backBufferFormat, GFX_MULTISAMPLE_NONE,
            0, false);
        if (!blit(*source, from, *resolved, {0, 0, from.width(), from.height()}, GL_NEAREST)) {
            return;
        }
        source = resolved.get();
        // The resolved copy holds just the requested area, so its origin moves to zero: {100, 50,
        // 740, 530} becomes {0, 0, 640, 480}.
        area = {0, 0, from.width(), from.height()};
    }
    source->attach(readFramebuffer_, GL_COLOR_ATTACHMENT0);
    // Surface row 0 is the top row; the window's row 0 is its bottom row.
    glBlitNamedFramebuffer(readFramebuffer_, 0, area.left, area.top, area.right, area.bottom, 0, height, width, 0,
        GL_COLOR_BUFFER_BIT, area.width() == width && area.height() == height ? GL_NEAREST : GL_LINEAR);
    // GL detaches a deleted texture only from framebuffers that are bound at the time. Left
    // attached here, the resolved image would keep its memory after resolved goes out of scope.
    glNamedFramebufferTexture(readFramebuffer_, GL_COLOR_ATTACHMENT0, 0, 0);
}

// Refused inside a scene. A null rectangle stands for the whole back buffer; any other is clipped
// to it, and one that lies entirely outside is an error. Without a window the copy is skipped, but
// the queued calls are still settled and the frame is still counted.
GfxResult GlDevice::present(const GfxRect* sourceRect)
{
    if (state_.inScene()) {
        return GFX_ERR_INVALID_CALL;
    }
    const GfxRect whole {0, 0, parameters_.backBufferWidth, parameters_.backBufferHeight};
    const GfxRect from = sourceRect ? gfxIntersect(*sourceRect, whole) : whole;
    if (from.empty()) {
        return GFX_ERR_INVALID_CALL;
    }
    if (context_->hasWindow()) {
        blitToWindow(from);
        // bindTargets() returns early while the targets are unchanged, so later draws count on
        // drawFramebuffer_ being the bound framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    }
    glSettleQueuedCalls();
    context_->swapBuffers();
    ++presentCount_;
    return GFX_OK;
}

// With clip depth running from 0 to 1, the depth range maps straight onto minZ to maxZ. With minZ
// 0 and maxZ 0.5, a depth of 0.5 is stored as 0.25.
void GlDevice::applyViewport()
{
    const GfxViewport& viewport = state_.viewport();
    // Rows are not flipped here: rendering is, so GL row n is surface row n.
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glDepthRangef(viewport.minZ, viewport.maxZ);
}

// glScissor rejects negative sizes and would then keep the previous box. An inverted rectangle,
// say left 10 and right 4, becomes zero wide instead and lets no pixel through.
void GlDevice::applyScissor()
{
    const GfxRect& rect = state_.scissorRect();
    glScissor(rect.left, rect.top, std::max(rect.width(), 0), std::max(rect.height(), 0));
}

// glClear ignores the viewport but obeys the scissor box and the write masks. So the area to clear
// is expressed as a scissor box, the masks are opened for the duration, and both are set back from
// state_ at the end. state_ itself isn't changed by any of this, which is what makes the restoring
// possible.
GfxResult GlDevice::clear(int32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
    uint32_t stencil)
{
    const GfxResult checked = gfxCheckClear(state_, count, rects, flags);
    if (gfxFailed(checked)) {
        return checked;
    }
    noteTargetWrite();
    bindTargets();
    // The limit for each cleared piece is the viewport, narrowed by the scissor rectangle only if
    // the caller has the scissor test switched on.
    GfxRect area = gfxViewportRect(state_.viewport());
    if (state_.renderState(GFX_RS_SCISSORTESTENABLE) != 0) {
        area = gfxIntersect(area, state_.scissorRect());
    }
    // A clear writes every channel whatever the write masks say.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_SCISSOR_TEST);
    // The colour is packed as ARGB with eight bits a channel: 0x80FF0000 gives alpha 128/255,
    // about 0.502, red 1, and green and blue 0.
    const float a = static_cast<float>(color >> 24) / 255.0f;
    // For an alpha-only target the alpha goes into red as well, so a GL format that keeps just the
    // red channel still receives it.
    if (targetTraits().alphaOnly) {
        glClearColor(a, 0.0f, 0.0f, a);
    } else {
        glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
            static_cast<float>((color >> 8) & 0xFF) / 255.0f, static_cast<float>(color & 0xFF) / 255.0f, a);
    }
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    // Only the low eight bits count, matching the 0xFF stencil mask above: 0x1FF clears to 0xFF.
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    const GLbitfield mask = ((flags & GFX_CLEAR_TARGET) != 0 ? GL_COLOR_BUFFER_BIT : 0)
        | ((flags & GFX_CLEAR_ZBUFFER) != 0 ? GL_DEPTH_BUFFER_BIT : 0)
        | ((flags & GFX_CLEAR_STENCIL) != 0 ? GL_STENCIL_BUFFER_BIT : 0);
    // A count of zero means one pass over the whole area, and rects isn't read in that case.
    const int32_t pieces = count == 0 ? 1 : count;
    for (int32_t i = 0; i < pieces; ++i) {
        const GfxRect piece = count == 0 ? area : gfxIntersect(rects[i], area);
        if (!piece.empty()) {
            glScissor(piece.left, piece.top, piece.width(), piece.height());
            glClear(mask);
        }
    }
    // Sets the masks and the scissor test back to what state_ says. applyScissor() then replaces
    // the box left over from the last piece.
    const GlTargetTraits traits = targetTraits();
    glApplyRenderState(GFX_RS_COLORWRITEENABLE, state_, traits);
    glApplyRenderState(GFX_RS_ZWRITEENABLE, state_, traits);
    glApplyRenderState(GFX_RS_STENCILWRITEMASK, state_, traits);
    glApplyRenderState(GFX_RS_SCISSORTESTENABLE, state_, traits);
    applyScissor();
    return GFX_OK;
}

GfxResult GlDevice::setViewport(const GfxViewport& viewport)
{
    const GfxResult checked = gfxCheckViewport(state_, viewport);
    if (gfxFailed(checked)) {
        return checked;
    }
    state_.setViewport(viewport);
    applyViewport();
    return GFX_OK;
}

// The rectangle is stored and sent even while the scissor test is off, so switching the test on
// later needs no further call.
GfxResult GlDevice::setScissorRect(const GfxRect& rect)
{
    state_.setScissorRect(rect);
    applyScissor();
    return GFX_OK;
}

// Only swap chain 0 is served, and calls for others are ignored. The ramp is kept even when the
// window doesn't apply it, so gammaRamp() returns what was last set, or the identity ramp if
// nothing was.
void GlDevice::setGammaRamp(int32_t swapChain, uint32_t, const GfxGammaRamp& ramp)
{
    if (swapChain != 0) {
        return;
    }
    gammaRamp_ = ramp;
    // A window shares the desktop's gamma; only full screen owns it.
    if (!parameters_.windowed) {
        context_->setGammaRamp(ramp);
    }
}

GfxGammaRamp GlDevice::gammaRamp(int32_t) const
{
    return gammaRamp_;
}

// Accepts only A8R8G8B8, which is why the pixels can be handed on as one 32-bit value each. A
// surface in memory is copied directly, one backed by GL is read back first, and a failed read
// leaves the current cursor in place.
GfxResult GlDevice::setCursorProperties(int32_t hotSpotX, int32_t hotSpotY, GfxSurface* image)
{
    if (!image || !owns(image) || image->desc().format != GFX_FORMAT_A8R8G8B8) {
        return GFX_ERR_INVALID_CALL;
    }
    const GfxSurfaceDesc desc = image->desc();
    GfxSurfaceMemory pixels(desc.format, desc.width, desc.height);
    if (auto* memory = dynamic_cast<GfxMemorySurface*>(image)) {
        std::memcpy(pixels.data(), memory->memory().data(), pixels.byteCount());
    } else if (const GlSurface* surface = asGl(image); !surface || !surface->readInto(pixels)) {
        return GFX_ERR_INVALID_CALL;
    }
    // Four bytes a pixel: a 32 by 32 image gives 1024 values, or 4096 bytes. memcpy reinterprets
    // the bytes without depending on the alignment or type of the source.
    std::vector<uint32_t> argb(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height));
    std::memcpy(argb.data(), pixels.data(), argb.size() * sizeof(uint32_t));
    context_->setCursorImage(argb.data(), desc.width, desc.height, hotSpotX, hotSpotY);
    return GFX_OK;
}

// Returns the visibility before the call, so a caller can restore it later.
bool GlDevice::showCursor(bool show)
{
    const bool before = cursorVisible_;
    cursorVisible_ = show;
    context_->showCursor(show);
    return before;
}

GfxResult GlDevice::setClipPlane(int32_t index, const GfxPlane& plane)
{
    // A plane beyond the ones the programs write would never clip.
    if (index >= GlProgramEpilogue::CLIP_PLANES) {
        return GFX_ERR_INVALID_CALL;
    }
    return state_.setClipPlane(index, plane);
}

// GL is called only when the stored value really changed. changed starts out false, so a call that
// state_ turns down without setting it sends nothing.
GfxResult GlDevice::setRenderState(GfxRenderState state, uint32_t value)
{
    bool changed = false;
    const GfxResult result = state_.setRenderState(state, value, &changed);
    if (changed) {
        glApplyRenderState(state, state_, targetTraits());
    }
    return result;
}

// Only marks the sampler; prepareDraw() applies it before the next draw, so several changes in a
// row cost one update. Both flags are needed: while the units count as settled, prepareDraw()
// skips the loop that looks at samplerDirty_. The index is used only after state_ has reported a
// change.
GfxResult GlDevice::setSamplerState(int32_t sampler, GfxSamplerState state, uint32_t value)
{
    bool changed = false;
    const GfxResult result = state_.setSamplerState(sampler, state, value, &changed);
    if (changed) {
        samplerDirty_[static_cast<size_t>(sampler)] = true;
        textureUnitsSettled_ = false;
    }
    return result;
}

uint32_t GlDevice::samplerState(int32_t sampler, GfxSamplerState state) const
{
    return state_.samplerState(sampler, state);
}

// Nothing is sent or marked here and changed is ignored, because pipeline_->bind() is given state_
// afresh for each draw.
GfxResult GlDevice::setTextureStageState(int32_t stage, GfxTextureStageState state, uint32_t value)
{
    bool changed = false;
    return state_.setTextureStageState(stage, state, value, &changed);
}

uint32_t GlDevice::textureStageState(int32_t stage, GfxTextureStageState state) const
{
    return state_.textureStageState(stage, state);
}

// The pipeline is told about transforms separately, and only when state_ accepted the matrix.
GfxResult GlDevice::setTransform(GfxTransformState slot, const GfxMatrix& matrix)
{
    const GfxResult result = state_.setTransform(slot, matrix);
    if (gfxSucceeded(result)) {
        pipeline_->transformsChanged();
    }
    return result;
}

GfxResult GlDevice::setMaterial(const GfxMaterial& material)
{
    state_.setMaterial(material);
    return GFX_OK;
}

// The comparison has to come before the store, since afterwards the two would match. Setting the
// same texture again leaves the units settled, so the next draw can skip them.
GfxResult GlDevice::setTexture(int32_t stage, GfxBaseTexture* texture)
{
    if (!owns(texture)) {
        return GFX_ERR_INVALID_CALL;
    }
    if (state_.texture(stage) != texture) {
        textureUnitsSettled_ = false;
    }
    return state_.setTexture(stage, texture);
}

GfxResult GlDevice::setVertexDeclaration(GfxVertexDeclaration* declaration)
{
    if (!owns(declaration)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setDeclaration(declaration);
    return GFX_OK;
}

// Only records the stream. vertexArrays_->bind() reads the declaration, streams and indices from
// state_ when a draw comes.
GfxResult GlDevice::setStreamSource(int32_t stream, GfxVertexBuffer* buffer, int32_t offset, int32_t stride)
{
    if (!owns(buffer)) {
        return GFX_ERR_INVALID_CALL;
    }
    return state_.setStreamSource(stream, buffer, offset, stride);
}

GfxResult GlDevice::setIndices(GfxIndexBuffer* buffer)
{
    if (!owns(buffer)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setIndices(buffer);
    return GFX_OK;
}

// As in the other create methods, the output is emptied before the arguments are checked. On
// failure the caller therefore holds null, and a buffer it held there before is already destroyed.
GfxResult GlDevice::createVertexBuffer(int32_t size, uint32_t usage, GfxPool pool,
    std::unique_ptr<GfxVertexBuffer>* buffer)
{
    if (!buffer) {
        return GFX_ERR_INVALID_CALL;
    }
    buffer->reset();
    const GfxResult result = gfxCheckBuffer(size, usage, pool);
    if (gfxSucceeded(result)) {
        *buffer = std::make_unique<GlVertexBuffer>(link_,
            GfxBufferDesc {GFX_FORMAT_UNKNOWN, GFX_RESOURCE_VERTEXBUFFER, usage, pool, size});
    }
    return result;
}

GfxResult GlDevice::createIndexBuffer(int32_t size, uint32_t usage, GfxFormat format, GfxPool pool,
    std::unique_ptr<GfxIndexBuffer>* buffer)
{
    if (!buffer) {
        return GFX_ERR_INVALID_CALL;
    }
    buffer->reset();
    const GfxResult result = gfxCheckIndexBuffer(size, usage, format, pool);
    if (gfxSucceeded(result)) {
        *buffer = std::make_unique<GlIndexBuffer>(link_,
            GfxBufferDesc {format, GFX_RESOURCE_INDEXBUFFER, usage, pool, size});
    }
    return result;
}

GfxResult GlDevice::createVertexDeclaration(const std::vector<GfxVertexElement>& elements,
    std::unique_ptr<GfxVertexDeclaration>* declaration)
{
    if (!declaration) {
        return GFX_ERR_INVALID_CALL;
    }
    declaration->reset();
    if (!gfxValidateDeclaration(elements, limits_.caps.maxStreams, nullptr)) {
        return GFX_ERR_INVALID_CALL;
    }
    *declaration = std::make_unique<GfxVertexDeclaration>(link_, elements);
    return GFX_OK;
}

GfxResult GlDevice::createTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, GfxFormat format,
    GfxPool pool, std::unique_ptr<GfxTexture>* texture)
{
    if (!texture) {
        return GFX_ERR_INVALID_CALL;
    }
    texture->reset();
    // levels is passed by address, so the check can change the count, and the image is made with
    // the value it leaves there.
    const GfxResult result = gfxCheckTexture(limits_.caps, width, height, &levels, usage, format, pool);
    if (gfxSucceeded(result)) {
        auto image = std::make_unique<GlImage>(link_, format, glFormatOf(format, limits_.s3tc), width, height,
            levels, 1);
        *texture = std::make_unique<GlTexture>(link_, std::move(image), usage, pool);
    }
    return result;
}

GfxResult GlDevice::createCubeTexture(int32_t edge, int32_t levels, uint32_t usage, GfxFormat format, GfxPool pool,
    std::unique_ptr<GfxCubeTexture>* texture)
{
    if (!texture) {
        return GFX_ERR_INVALID_CALL;
    }
    texture->reset();
    const GfxResult result = gfxCheckTexture(limits_.caps, edge, edge, &levels, usage, format, pool);
    if (gfxSucceeded(result)) {
        // A cube is one image with six faces, each of them edge by edge.
        auto image = std::make_unique<GlImage>(link_, format, glFormatOf(format, limits_.s3tc), edge, edge, levels, 6);
        *texture = std::make_unique<GlCubeTexture>(link_, std::move(image), usage, pool);
    }
    return result;
}

GfxResult GlDevice::createRenderTarget(int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample, int32_t quality, bool lockable, std::unique_ptr<GfxSurface>* surface)
{
    if (!surface) {
        return GFX_ERR_INVALID_CALL;
    }
    surface->reset();
    // The quality isn't part of this check. samplesOf() brings it into 0..4 where it matters.
    const GfxResult result = gfxCheckRenderTarget(limits_.caps, width, height, format, multiSample);
    if (gfxSucceeded(result)) {
        *surface = makeColorSurface(width, height, format, multiSample, quality, lockable);
    }
    return result;
}

GfxResult GlDevice::createDepthStencilSurface(int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample, int32_t quality, std::unique_ptr<GfxSurface>* surface)
{
    if (!surface) {
        return GFX_ERR_INVALID_CALL;
    }
    surface->reset();
    const GfxResult result = gfxCheckDepthStencil(limits_.caps, width, height, format, multiSample);
    if (gfxSucceeded(result)) {
        *surface = makeDepthSurface(width, height, format, multiSample, quality);
    }
    return result;
}

// These surfaces live in ordinary memory and have no GL object. asGl() gives null for them, so
// stretchRect() refuses them, while getRenderTargetData() requires one as its destination.
GfxResult GlDevice::createOffscreenPlainSurface(int32_t width, int32_t height, GfxFormat format, GfxPool pool,
    std::unique_ptr<GfxSurface>* surface)
{
    if (!surface) {
        return GFX_ERR_INVALID_CALL;
    }
    surface->reset();
    const GfxResult result = gfxCheckOffscreenPlain(limits_.caps, width, height, format, pool);
    if (gfxSucceeded(result)) {
        *surface = std::make_unique<GfxMemorySurface>(link_,
            gfxSurfaceDesc(format, GFX_RESOURCE_SURFACE, 0, pool, width, height));
    }
    return result;
}

// Rebuilds the attachments of drawFramebuffer_ only when a target was set or destroyed since the
// last time, so calling it before each draw and clear costs little.
void GlDevice::bindTargets()
{
    if (!targetsDirty_) {
        return;
    }
    targetsDirty_ = false;
    // Everything is detached first. Clearing the combined depth and stencil point matters when a
    // depth-only surface follows one with stencil: attaching to the depth point alone would leave
    // the old stencil buffer in place.
    glNamedFramebufferTexture(drawFramebuffer_, GL_COLOR_ATTACHMENT0, 0, 0);
    glNamedFramebufferTexture(drawFramebuffer_, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
    glNamedFramebufferRenderbuffer(drawFramebuffer_, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (const GlSurface* target = asGl(state_.renderTarget())) {
        target->attach(drawFramebuffer_, GL_COLOR_ATTACHMENT0);
    }
    if (const GlSurface* depth = asGl(state_.depthStencil())) {
        depth->attach(drawFramebuffer_,
            glHasStencil(depth->desc().format) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    // These two states depend on the target as well as on their value. After a change from 24 to
    // 16 depth bits the stored bias is the same, so setRenderState() wouldn't send it again.
    const GlTargetTraits traits = targetTraits();
    glApplyRenderState(GFX_RS_COLORWRITEENABLE, state_, traits);
    glApplyRenderState(GFX_RS_DEPTHBIAS, state_, traits);
}

// There is one render target, index 0, and it can't be removed by passing null. The viewport grows
// or shrinks to the whole new surface, so a caller wanting a smaller one must set it afterwards.
// The scissor rectangle stays as it was.
GfxResult GlDevice::setRenderTarget(int32_t index, GfxSurface* surface)
{
    if (index != 0 || !surface || !owns(surface) || (surface->desc().usage & GFX_USAGE_RENDERTARGET) == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setRenderTarget(surface);
    state_.setViewport(GfxStateStore::fullViewport(surface));
    targetsDirty_ = true;
    bindTargets();
    applyViewport();
    return GFX_OK;
}

// Null is allowed and means drawing without a depth buffer. Unlike setRenderTarget(), this leaves
// the viewport alone.
GfxResult GlDevice::setDepthStencilSurface(GfxSurface* surface)
{
    if (!owns(surface) || (surface && (surface->desc().usage & GFX_USAGE_DEPTHSTENCIL) == 0)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setDepthStencil(surface);
    targetsDirty_ = true;
    bindTargets();
    return GFX_OK;
}

// Copies colour only, through the two scratch framebuffers, and doesn't disturb the bound one. GL
// can't scale or flip while resolving samples, so for a multisampled source both areas must have
// the same size. Returns false, with nothing copied, if either surface can't serve as a
// framebuffer attachment.
bool GlDevice::blit(const GlSurface& source, const GfxRect& from, const GlSurface& destination, const GfxRect& to,
    GLenum filter)
{
    source.attach(readFramebuffer_, GL_COLOR_ATTACHMENT0);
    destination.attach(writeFramebuffer_, GL_COLOR_ATTACHMENT0);
    const bool complete = glCheckNamedFramebufferStatus(readFramebuffer_, GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE
        && glCheckNamedFramebufferStatus(writeFramebuffer_, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glBlitNamedFramebuffer(readFramebuffer_, writeFramebuffer_, from.left, from.top, from.right, from.bottom,
            to.left, to.top, to.right, to.bottom, GL_COLOR_BUFFER_BIT, filter);
    }
    // Attaching renderbuffer 0 empties the point whether it held a renderbuffer or a texture.
    // Otherwise a surface deleted later would keep its memory through these framebuffers.
    glNamedFramebufferRenderbuffer(readFramebuffer_, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    glNamedFramebufferRenderbuffer(writeFramebuffer_, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    return complete;
}

// Both surfaces must be backed by GL, belong to this device and be different. A null rectangle is
// passed on to gfxCheckStretch(), which fills in the areas really used.
GfxResult GlDevice::stretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
    const GfxRect* destinationRect, GfxTextureFilterType filter)
{
    const GlSurface* from = asGl(source);
    const GlSurface* to = asGl(destination);
    if (!from || !to || !owns(source) || !owns(destination) || source == destination) {
        return GFX_ERR_INVALID_CALL;
    }
    GfxRect sourceArea;
    GfxRect destinationArea;
    const GfxResult checked = gfxCheckStretch(from->desc(), sourceRect, to->desc(), destinationRect, &sourceArea,
        &destinationArea);
    if (gfxFailed(checked)) {
        return checked;
    }
    const GfxFormat fromFormat = from->desc().format;
    const GLenum glFilter = filter == GFX_TEXF_POINT || filter == GFX_TEXF_NONE ? GL_NEAREST : GL_LINEAR;
    bool done = false;
    // A multisampled source that also changes size takes two steps. Going from 640 by 480 to 320
    // by 240, the samples are first resolved into a 640 by 480 image, which is then scaled with
    // the requested filter. At equal sizes one blit does it all.
    if (from->isRenderbuffer() && (sourceArea.width() != destinationArea.width()
                                      || sourceArea.height() != destinationArea.height())) {
        // Resolve the samples at their own size, then scale.
        std::unique_ptr<GlSurface> resolved = makeColorSurface(sourceArea.width(), sourceArea.height(),
            fromFormat, GFX_MULTISAMPLE_NONE, 0, false);
        const GfxRect whole {0, 0, sourceArea.width(), sourceArea.height()};
        // The second copy runs only if the first succeeded, since the intermediate image would
        // have no defined content otherwise.
        done = blit(*from, sourceArea, *resolved, whole, GL_NEAREST)
            && blit(*resolved, whole, *to, destinationArea, glFilter);
    } else {
        done = blit(*from, sourceArea, *to, destinationArea, glFilter);
    }
    gfxContentWritten();
    return done ? GFX_OK : GFX_ERR_INVALID_CALL;
}

// Copies a GL render target into a surface in memory. A locked destination is refused, because its
// pixels would change under whoever holds the lock.
GfxResult GlDevice::getRenderTargetData(GfxSurface* renderTarget, GfxSurface* destination)
{
    const GlSurface* from = asGl(renderTarget);
    auto* to = dynamic_cast<GfxMemorySurface*>(destination);
    if (!from || !to || !owns(renderTarget) || !owns(destination)) {
        return GFX_ERR_INVALID_CALL;
    }
    if (gfxFailed(gfxCheckRenderTargetData(from->desc(), to->desc())) || to->memory().isLocked()) {
        return GFX_ERR_INVALID_CALL;
    }
    gfxContentWritten();
    return from->readInto(to->memory()) ? GFX_OK : GFX_ERR_INVALID_CALL;
}

// Brings GL in line with state_ before a draw. Returns false if no program can be had for the
// bound shaders and states, and the caller must then not draw.
bool GlDevice::prepareDraw(bool indexed)
{
    bindTargets();
    vertexArrays_->bind(state_, indexed);
    // Pixel programs sample up to 16 units; the fixed-function stages use the first 8.
    // A texture without a GL name yet keeps the units unsettled: its name
    // may come without a texture change.
    bool settled = true;
    // The flag doesn't change inside the loop, so either all units are visited or none. If none
    // are, settled is still true and the flag keeps its value below.
    for (int32_t stage = 0; stage < GFX_MAX_SAMPLERS && !textureUnitsSettled_; ++stage) {
        const auto index = static_cast<size_t>(stage);
        // A unit still holding the texture asked for (or nothing, when
        // nothing is asked for) needs no look at the texture's GL name.
        const GfxBaseTexture* texture = state_.texture(stage);
        // A texture is compared by address, an empty slot by the bound name. Take a texture that
        // has no name yet: its owner entry stays null, so it never counts as the same, and the
        // units remain unsettled. Once a later draw finds it has name 7, that is bound, the owner
        // is recorded and the loop can be skipped from then on.
        const bool same = texture != nullptr ? texture == boundTextureOwners_[index] : boundTextures_[index] == 0;
        if (!same) {
            const GLuint name = textureName(texture);
            if (name != boundTextures_[index]) {
                glBindTextureUnit(static_cast<GLuint>(stage), name);
                boundTextures_[index] = name;
            }
            boundTextureOwners_[index] = name != 0 ? texture : nullptr;
            settled = settled && (texture == nullptr || name != 0);
        }
        // Samplers are separate GL objects, one for each unit, so they are updated whether or not
        // the texture changed.
        if (samplerDirty_[index]) {
            glApplySampler(samplers_[index], stage, state_, limits_.caps.maxAnisotropy);
            glBindSampler(static_cast<GLuint>(stage), samplers_[index]);
            samplerDirty_[index] = false;
        }
    }
    textureUnitsSettled_ = settled;
    // The pipeline needs to know about an alpha-only target too; the test is the same as in
    // targetTraits().
    GlDrawTarget target;
    const GfxSurface* colour = state_.renderTarget();
    target.alphaOnly = colour && colour->desc().format == GFX_FORMAT_A8;
    return pipeline_->bind(state_, target);
}

// Shared by the two methods below, which pair each shader type with its stage. The shader is
// translated right away, so bytecode that can't be translated fails here and not at the first
// draw. The caller receives the shader only after every step has succeeded.
template <typename Shader>
GfxResult GlDevice::createShader(std::span<const uint8_t> bytecode, GfxShaderStage stage,
    std::unique_ptr<Shader>* shader)
{
    if (!shader) {
        return GFX_ERR_INVALID_CALL;
    }
    shader->reset();
    std::span<const uint8_t> program;
    if (gfxFailed(GfxShader::checkBytecode(bytecode, stage, &program))) {
        return GFX_ERR_INVALID_CALL;
    }
    auto created = std::make_unique<Shader>(link_, program);
    std::string error;
    if (!pipeline_->addShader(*created, &error)) {
        logError("Can't translate %s shader: %s", stage == GFX_SHADER_VERTEX ? "vertex" : "pixel",
            error.c_str());
        return GFX_ERR_INVALID_CALL;
    }
    // resourceDestroyed() needs this entry to remove the translated shader from the pipeline. A
    // shader that failed above never gets one.
    shaderSerials_[created.get()] = created->serial();
    *shader = std::move(created);
    return GFX_OK;
}

GfxResult GlDevice::createVertexShader(std::span<const uint8_t> bytecode, std::unique_ptr<GfxVertexShader>* shader)
{
    return createShader(bytecode, GFX_SHADER_VERTEX, shader);
}

GfxResult GlDevice::createPixelShader(std::span<const uint8_t> bytecode, std::unique_ptr<GfxPixelShader>* shader)
{
    return createShader(bytecode, GFX_SHADER_PIXEL, shader);
}

// Nothing is sent to GL here. The program belongs to the combination of shaders and states, and
// prepareDraw() has the pipeline bind it.
GfxResult GlDevice::setVertexShader(GfxVertexShader* shader)
{
    if (!owns(shader)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setVertexShader(shader);
    return GFX_OK;
}

GfxResult GlDevice::setPixelShader(GfxPixelShader* shader)
{
    if (!owns(shader)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setPixelShader(shader);
    return GFX_OK;
}

// A valid call that covers no vertices returns early with the result of the check, before any
// binding is done.
GfxResult GlDevice::drawPrimitive(GfxPrimitiveType type, int32_t startVertex, int32_t primitiveCount)
{
    GfxDrawRange range;
    const GfxResult result = gfxCheckDraw(state_, type, startVertex, primitiveCount, &range);
    if (gfxFailed(result) || range.vertexCount == 0) {
        return result;
    }
    if (!prepareDraw(false)) {
        return GFX_ERR_INVALID_CALL; // the program of the bound shaders and states cannot be built
    }
    // The draw goes into the queue of the calling thread; endScene() and present() settle what is
    // still waiting there.
    GlCallQueue::forThisThread().drawArrays(glPrimitiveMode(type), startVertex, static_cast<GLsizei>(range.vertexCount));
    countDraw();
    return GFX_OK;
}

// Finding the lowest and highest index means reading through them, so the last answer is kept for
// draws that repeat the same part of the same buffer. The generation is part of the key, so a
// range found under an earlier generation isn't used again.
GfxIndexRange GlDevice::indexRangeOf(const GfxBufferStorage& storage, int32_t startIndex, int32_t indexCount)
{
    IndexRangeMemo& memo = lastIndexRange_;
    if (memo.storage != &storage || memo.generation != storage.generation() || memo.startIndex != startIndex
        || memo.indexCount != indexCount) {
        memo = {&storage, storage.generation(), startIndex, indexCount,
            gfxIndexRange16(storage.data(), storage.size(), startIndex, indexCount)};
    }
    return memo.range;
}

// The two unnamed parameters are ignored: the vertices used are worked out from the indices
// themselves, not taken from the caller.
GfxResult GlDevice::drawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertexIndex, int32_t, int32_t,
    int32_t startIndex, int32_t primitiveCount)
{
    // The cast holds because setIndices() accepts only buffers owned by this device, and
    // createIndexBuffer() makes no other kind.
    const auto* indices = static_cast<const GlIndexBuffer*>(state_.indices());
    // A negative count becomes 0 before it is used to look through the indices. With no index
    // buffer set, the check gets size 0 and an empty range and decides what to return.
    const int32_t indexCount = static_cast<int32_t>(std::max<int64_t>(gfxVertexCount(type, primitiveCount), 0));
    const GfxBufferStorage* storage = indices ? &indices->object().storage() : nullptr;
    const GfxIndexRange indexRange = storage ? indexRangeOf(*storage, startIndex, indexCount) : GfxIndexRange {};
    GfxDrawRange range;
    const GfxResult result = indexedDrawCheck_.check(state_, type, baseVertexIndex, startIndex, primitiveCount,
        storage ? storage->size() : 0, indexRange, &range);
    if (gfxFailed(result) || range.vertexCount == 0) {
        return result;
    }
    if (!prepareDraw(true)) {
        return GFX_ERR_INVALID_CALL; // the program of the bound shaders and states cannot be built
    }
    // GL wants the start as a byte offset into the index buffer. Indices are 16 bits wide, so
    // startIndex 300 becomes 600. baseVertexIndex is added to each index as GL fetches the
    // vertices.
    GlCallQueue::forThisThread().drawElements(glPrimitiveMode(type), static_cast<GLsizei>(range.vertexCount),
        static_cast<uintptr_t>(startIndex) * 2, baseVertexIndex);
    countDraw();
    return GFX_OK;
}

} // namespace kv::platform
