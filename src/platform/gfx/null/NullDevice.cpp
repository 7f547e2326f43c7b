/*
 * Implements the graphics device without a GPU: calls are logged, checked, answered from a script
 * and applied to state and surfaces held in memory. A typical call adds its log entry first, so
 * refused calls appear too, then runs its checks, and asks the script for a result only once they
 * pass. The log, the script and the id counter live in the shared NullShared, while bindings and
 * the scene flag live in state_. Resources get link_, whose owner pointer leads back to the device
 * for as long as it lives.
 */
#include "platform/gfx/null/NullDevice.h"

#include "platform/gfx/GfxContentStamp.h"
#include "platform/gfx/GfxDrawChecks.h"
#include "platform/gfx/GfxResourceChecks.h"
#include "platform/gfx/GfxTargetChecks.h"
#include "platform/gfx/null/NullPixelOps.h"

#include <algorithm>

namespace kv::platform {

namespace {

// Converts explicitly because a braced list of doubles rejects a non-constant integer as
// narrowing. Flags and 32-bit colours survive exactly: true becomes 1 and 0xFF000000 becomes
// 4278190080.
template <class T>
double num(T value)
{
    return static_cast<double>(value);
}

// Null for a null surface and for one that does not keep its pixels in memory.
GfxSurfaceMemory* memoryOf(GfxSurface* surface)
{
    auto* memory = dynamic_cast<GfxMemorySurface*>(surface);
    return memory ? &memory->memory() : nullptr;
}

} // namespace

NullDevice::NullDevice(std::shared_ptr<NullShared> shared, const GfxCaps& caps, const GfxPresentParameters& parameters)
    : shared_(std::move(shared)), link_(std::make_shared<GfxDeviceLink>()), caps_(caps), parameters_(parameters),
      gammaRamp_(gfxIdentityGammaRamp())
{
    // Set before the frame buffers are made, since they receive the link as well.
    link_->owner = this;
    // Making the frame buffers in memory cannot fail.
    (void)createFrameBuffers();
}

// The device's own surfaces go while the link still names it. Clearing the owner afterwards leaves
// resources that outlive the device with a null owner instead of a dangling pointer.
NullDevice::~NullDevice()
{
    backBuffer_.reset();
    autoDepthStencil_.reset();
    link_->owner = nullptr;
}

// Shared by the frame buffers and the surface create calls. It checks nothing, so callers validate
// the size and format first.
std::unique_ptr<NullSurface> NullDevice::makeSurface(int32_t width, int32_t height, GfxFormat format, uint32_t usage,
    GfxPool pool, GfxMultisampleType multiSample, int32_t quality)
{
    return std::make_unique<NullSurface>(link_, shared_,
        gfxSurfaceDesc(format, GFX_RESOURCE_SURFACE, usage, pool, width, height, multiSample, quality));
}

// Runs at construction and again after a successful reset. It replaces the surfaces first and then
// rebinds them, so state_ does not end up pointing at the old ones.
GfxResult NullDevice::createFrameBuffers()
{
    backBuffer_ = makeSurface(parameters_.backBufferWidth, parameters_.backBufferHeight, parameters_.backBufferFormat,
        GFX_USAGE_RENDERTARGET, GFX_POOL_DEFAULT, parameters_.multiSampleType, parameters_.multiSampleQuality);
    // Dropped even when no new one follows, so a reset that turns the automatic depth buffer off
    // leaves none bound.
    autoDepthStencil_.reset();
    if (parameters_.enableAutoDepthStencil) {
        autoDepthStencil_ = makeSurface(parameters_.backBufferWidth, parameters_.backBufferHeight,
            parameters_.autoDepthStencilFormat, GFX_USAGE_DEPTHSTENCIL, GFX_POOL_DEFAULT,
            parameters_.multiSampleType, parameters_.multiSampleQuality);
    }
    // The defaults depend on whether there is a depth buffer. Target, viewport and scissor are set
    // after this, so that the reset cannot undo them.
    state_.resetStates(autoDepthStencil_ != nullptr);
    state_.setRenderTarget(backBuffer_.get());
    state_.setDepthStencil(autoDepthStencil_.get());
    state_.setViewport(GfxStateStore::fullViewport(backBuffer_.get()));
    state_.setScissorRect({0, 0, parameters_.backBufferWidth, parameters_.backBufferHeight});
    return GFX_OK;
}

// Takes a dying resource out of the state, so that no binding is left pointing at it.
void NullDevice::resourceDestroyed(const GfxResource* resource)
{
    state_.forget(resource);
}

// Fetches the result the script holds for this call. A failure adds a "failed" entry right after
// the call's own entry, so a log shows which call was made to fail.
GfxResult NullDevice::scripted(const char* call)
{
    const GfxResult result = shared_->script.take(call);
    if (gfxFailed(result)) {
        shared_->log.add("failed", {num(result)});
    }
    return result;
}

GfxResult NullDevice::testCooperativeLevel()
{
    shared_->log.add("testCooperativeLevel");
    return shared_->script.cooperativeLevel();
}

GfxResult NullDevice::reset(const GfxPresentParameters& parameters)
{
    shared_->log.add("reset", {num(parameters.backBufferWidth), num(parameters.backBufferHeight),
        num(parameters.backBufferFormat), num(parameters.windowed)});
    // A device still reported as lost cannot be reset. Other levels go on to the script and the
    // parameter check.
    if (shared_->script.cooperativeLevel() == GFX_ERR_DEVICE_LOST) {
        return GFX_ERR_DEVICE_LOST;
    }
    GfxResult result = scripted("reset");
    if (gfxSucceeded(result)) {
        result = gfxCheckPresentParameters(caps_, parameters);
    }
    // Up to here nothing has changed: a refused reset keeps the old parameters, frame buffers and
    // cooperative level.
    if (gfxFailed(result)) {
        return result;
    }
    parameters_ = parameters;
    // Ends the lost state, so that present works again after a successful reset.
    shared_->script.setCooperativeLevel(GFX_OK);
    gfxContentWritten();
    return createFrameBuffers();
}

GfxResult NullDevice::beginScene()
{
    shared_->log.add("beginScene");
    // Scenes do not nest. This refusal comes before the script is asked.
    if (state_.inScene()) {
        return GFX_ERR_INVALID_CALL;
    }
    const GfxResult result = scripted("beginScene");
    // A scripted failure leaves the scene closed, so an endScene after it is refused.
    if (gfxSucceeded(result)) {
        state_.setInScene(true);
    }
    return result;
}

GfxResult NullDevice::endScene()
{
    shared_->log.add("endScene");
    if (!state_.inScene()) {
        return GFX_ERR_INVALID_CALL;
    }
    // The scene is closed before the script answers, so it stays closed even when the scripted
    // result is a failure.
    state_.setInScene(false);
    return scripted("endScene");
}

GfxResult NullDevice::present(const GfxRect* sourceRect)
{
    // The log gets the area actually meant: with no rectangle and a 640x480 back buffer the entry
    // reads present(0, 0, 640, 480).
    const GfxRect area = sourceRect ? *sourceRect : GfxRect {0, 0, parameters_.backBufferWidth,
        parameters_.backBufferHeight};
    shared_->log.add("present", {num(area.left), num(area.top), num(area.right), num(area.bottom)});
    if (state_.inScene()) {
        return GFX_ERR_INVALID_CALL;
    }
    // A level other than GFX_OK is reported as a lost device, whatever its own value.
    if (shared_->script.cooperativeLevel() != GFX_OK) {
        return GFX_ERR_DEVICE_LOST;
    }
    const GfxResult result = scripted("present");
    // Only presents that succeed are counted.
    if (gfxSucceeded(result)) {
        ++presentCount_;
    }
    return result;
}

// Only colour is written to memory; depth and stencil clears are logged and checked. The fill
// happens before the script is asked, so a scripted failure still leaves the target filled.
GfxResult NullDevice::clear(int32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
    uint32_t stencil)
{
    shared_->log.add("clear", {num(count), num(flags), num(color), num(z), num(stencil)});
    const GfxResult checked = gfxCheckClear(state_, count, rects, flags);
    if (gfxFailed(checked)) {
        return checked;
    }
    noteTargetWrite();
    const GfxRect area = gfxViewportRect(state_.viewport());
    GfxSurfaceMemory* target = memoryOf(state_.renderTarget());
    if ((flags & GFX_CLEAR_TARGET) != 0 && target) {
        // No rectangles means the whole viewport.
        if (count == 0) {
            nullFillRect(*target, area, color);
        }
        for (int32_t i = 0; i < count; ++i) {
            // Each rectangle is clipped to the viewport: with a viewport from 0,0 to 100,100, a
            // rectangle from 50,50 to 200,200 fills 50,50 to 100,100.
            nullFillRect(*target, gfxIntersect(rects[i], area), color);
        }
    }
    return scripted("clear");
}

GfxResult NullDevice::setViewport(const GfxViewport& viewport)
{
    shared_->log.add("setViewport", {num(viewport.x), num(viewport.y), num(viewport.width), num(viewport.height),
        num(viewport.minZ), num(viewport.maxZ)});
    // Checked against the state, and a viewport that is refused leaves the previous one in place.
    const GfxResult checked = gfxCheckViewport(state_, viewport);
    if (gfxFailed(checked)) {
        return checked;
    }
    state_.setViewport(viewport);
    return GFX_OK;
}

GfxResult NullDevice::setScissorRect(const GfxRect& rect)
{
    shared_->log.add("setScissorRect", {num(rect.left), num(rect.top), num(rect.right), num(rect.bottom)});
    state_.setScissorRect(rect);
    return GFX_OK;
}

void NullDevice::setGammaRamp(int32_t swapChain, uint32_t flags, const GfxGammaRamp& ramp)
{
    // One red sample stands for the whole ramp, so two ramps that agree at index 128 give the same
    // entry.
    shared_->log.add("setGammaRamp", {num(swapChain), num(flags), num(ramp.red[128])});
    // Only swap chain 0 has a ramp; a call for another chain is logged and otherwise ignored.
    if (swapChain == 0) {
        gammaRamp_ = ramp;
    }
}

// Gives the one stored ramp for whatever swap chain is asked; until one is set, that is the
// identity ramp.
GfxGammaRamp NullDevice::gammaRamp(int32_t) const
{
    return gammaRamp_;
}

GfxResult NullDevice::setCursorProperties(int32_t hotSpotX, int32_t hotSpotY, GfxSurface* image)
{
    shared_->log.add("setCursorProperties", {num(hotSpotX), num(hotSpotY), nullIdOf(image)});
    // The image must be present, made by this device and in A8R8G8B8. It is not kept, so the
    // caller may release it after the call.
    if (!image || !owns(image) || image->desc().format != GFX_FORMAT_A8R8G8B8) {
        return GFX_ERR_INVALID_CALL;
    }
    return scripted("setCursorProperties");
}

// Returns the visibility from before the call, not the new one.
bool NullDevice::showCursor(bool show)
{
    shared_->log.add("showCursor", {num(show)});
    const bool before = cursorVisible_;
    cursorVisible_ = show;
    return before;
}

GfxResult NullDevice::setClipPlane(int32_t index, const GfxPlane& plane)
{
    shared_->log.add("setClipPlane", {num(index), num(plane.a), num(plane.b), num(plane.c), num(plane.d)});
    return state_.setClipPlane(index, plane);
}

GfxResult NullDevice::setRenderState(GfxRenderState state, uint32_t value)
{
    shared_->log.add("setRenderState", {num(state), num(value)});
    // state_ reports whether the value differs from the old one, but there is no driver to update
    // here, so the answer is dropped. The sampler and texture stage setters do the same.
    bool changed = false;
    return state_.setRenderState(state, value, &changed);
}

GfxResult NullDevice::setSamplerState(int32_t sampler, GfxSamplerState state, uint32_t value)
{
    shared_->log.add("setSamplerState", {num(sampler), num(state), num(value)});
    bool changed = false;
    return state_.setSamplerState(sampler, state, value, &changed);
}

uint32_t NullDevice::samplerState(int32_t sampler, GfxSamplerState state) const
{
    return state_.samplerState(sampler, state);
}

GfxResult NullDevice::setTextureStageState(int32_t stage, GfxTextureStageState state, uint32_t value)
{
    shared_->log.add("setTextureStageState", {num(stage), num(state), num(value)});
    bool changed = false;
    return state_.setTextureStageState(stage, state, value, &changed);
}

uint32_t NullDevice::textureStageState(int32_t stage, GfxTextureStageState state) const
{
    return state_.textureStageState(stage, state);
}

GfxResult NullDevice::setTransform(GfxTransformState slot, const GfxMatrix& matrix)
{
    // The entry has six of the elements: 0, 5 and 10 from the diagonal, and 12 to 14. A change
    // elsewhere in the matrix reaches state_ but cannot be seen in the log.
    shared_->log.add("setTransform", {num(slot), num(matrix.m[0]), num(matrix.m[5]), num(matrix.m[10]),
        num(matrix.m[12]), num(matrix.m[13]), num(matrix.m[14])});
    return state_.setTransform(slot, matrix);
}

GfxResult NullDevice::setLight(int32_t index, const GfxLight& light)
{
    // The log names only the light's index and type; the full light goes to state_.
    shared_->log.add("setLight", {num(index), num(light.type)});
    return state_.setLight(index, light);
}

GfxResult NullDevice::lightEnable(int32_t index, bool enable)
{
    shared_->log.add("lightEnable", {num(index), num(enable)});
    return state_.lightEnable(index, enable);
}

GfxResult NullDevice::setMaterial(const GfxMaterial& material)
{
    // Only the diffuse colour and the power are logged, so materials that differ in other fields
    // look alike there.
    shared_->log.add("setMaterial", {num(material.diffuse.r), num(material.diffuse.g), num(material.diffuse.b),
        num(material.diffuse.a), num(material.power)});
    state_.setMaterial(material);
    return GFX_OK;
}

GfxResult NullDevice::setTexture(int32_t stage, GfxBaseTexture* texture)
{
    shared_->log.add("setTexture", {num(stage), nullIdOf(texture)});
    // A texture of another device is refused here; the stage number is left to state_ to judge.
    if (!owns(texture)) {
        return GFX_ERR_INVALID_CALL;
    }
    return state_.setTexture(stage, texture);
}

GfxResult NullDevice::setVertexDeclaration(GfxVertexDeclaration* declaration)
{
    shared_->log.add("setVertexDeclaration", {nullIdOf(declaration)});
    if (!owns(declaration)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setDeclaration(declaration);
    return GFX_OK;
}

GfxResult NullDevice::setStreamSource(int32_t stream, GfxVertexBuffer* buffer, int32_t offset, int32_t stride)
{
    shared_->log.add("setStreamSource", {num(stream), nullIdOf(buffer), num(offset), num(stride)});
    // Ownership is tested here, while the stream number, offset and stride are passed on to
    // state_, whose result is returned.
    if (!owns(buffer)) {
        return GFX_ERR_INVALID_CALL;
    }
    return state_.setStreamSource(stream, buffer, offset, stride);
}

GfxResult NullDevice::setIndices(GfxIndexBuffer* buffer)
{
    shared_->log.add("setIndices", {nullIdOf(buffer)});
    if (!owns(buffer)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setIndices(buffer);
    return GFX_OK;
}

// The pattern of the create calls: a null output pointer is refused, the output is emptied, the
// arguments are checked, the script is asked, and only then is the object made.
GfxResult NullDevice::createVertexBuffer(int32_t size, uint32_t usage, GfxPool pool,
    std::unique_ptr<GfxVertexBuffer>* buffer)
{
    shared_->log.add("createVertexBuffer", {num(size), num(usage), num(pool)});
    if (!buffer) {
        return GFX_ERR_INVALID_CALL;
    }
    // Emptied before the checks, so a failed create leaves null. Whatever the caller held there is
    // destroyed even when nothing replaces it.
    buffer->reset();
    GfxResult result = gfxCheckBuffer(size, usage, pool);
    if (gfxSucceeded(result)) {
        result = scripted("createVertexBuffer");
    }
    if (gfxSucceeded(result)) {
        *buffer = std::make_unique<NullVertexBuffer>(link_, shared_,
            GfxBufferDesc {GFX_FORMAT_UNKNOWN, GFX_RESOURCE_VERTEXBUFFER, usage, pool, size});
    }
    return result;
}

GfxResult NullDevice::createIndexBuffer(int32_t size, uint32_t usage, GfxFormat format, GfxPool pool,
    std::unique_ptr<GfxIndexBuffer>* buffer)
{
    shared_->log.add("createIndexBuffer", {num(size), num(usage), num(format), num(pool)});
    if (!buffer) {
        return GFX_ERR_INVALID_CALL;
    }
    buffer->reset();
    // Unlike a vertex buffer, whose description has an unknown format, an index buffer is checked
    // with its format and carries it in its description.
    GfxResult result = gfxCheckIndexBuffer(size, usage, format, pool);
    if (gfxSucceeded(result)) {
        result = scripted("createIndexBuffer");
    }
    if (gfxSucceeded(result)) {
        *buffer = std::make_unique<NullIndexBuffer>(link_, shared_,
            GfxBufferDesc {format, GFX_RESOURCE_INDEXBUFFER, usage, pool, size});
    }
    return result;
}

GfxResult NullDevice::createVertexDeclaration(const std::vector<GfxVertexElement>& elements,
    std::unique_ptr<GfxVertexDeclaration>* declaration)
{
    // The log has the number of elements, not their contents.
    shared_->log.add("createVertexDeclaration", {num(elements.size())});
    if (!declaration) {
        return GFX_ERR_INVALID_CALL;
    }
    declaration->reset();
    GfxResult result = gfxValidateDeclaration(elements, caps_.maxStreams, nullptr) ? GFX_OK : GFX_ERR_INVALID_CALL;
    if (gfxSucceeded(result)) {
        result = scripted("createVertexDeclaration");
    }
    // The id is taken only on success, so a refused declaration does not shift the ids that later
    // log entries show.
    if (gfxSucceeded(result)) {
        *declaration = std::make_unique<NullVertexDeclaration>(link_, shared_->nextId++, elements);
    }
    return result;
}

GfxResult NullDevice::createTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, GfxFormat format,
    GfxPool pool, std::unique_ptr<GfxTexture>* texture)
{
    shared_->log.add("createTexture", {num(width), num(height), num(levels), num(usage), num(format), num(pool)});
    if (!texture) {
        return GFX_ERR_INVALID_CALL;
    }
    texture->reset();
    // The level count goes in by address, so the texture is built with whatever count the check
    // leaves there, while the log entry above keeps the caller's number.
    GfxResult result = gfxCheckTexture(caps_, width, height, &levels, usage, format, pool);
    if (gfxSucceeded(result)) {
        result = scripted("createTexture");
    }
    if (gfxSucceeded(result)) {
        *texture = std::make_unique<NullTexture>(link_, shared_, width, height, levels, usage, format, pool);
    }
    return result;
}

GfxResult NullDevice::createCubeTexture(int32_t edge, int32_t levels, uint32_t usage, GfxFormat format, GfxPool pool,
    std::unique_ptr<GfxCubeTexture>* texture)
{
    shared_->log.add("createCubeTexture", {num(edge), num(levels), num(usage), num(format), num(pool)});
    if (!texture) {
        return GFX_ERR_INVALID_CALL;
    }
    texture->reset();
    // A cube face is square, so the edge serves as both width and height, and the level count can
    // be adjusted as in createTexture.
    GfxResult result = gfxCheckTexture(caps_, edge, edge, &levels, usage, format, pool);
    if (gfxSucceeded(result)) {
        result = scripted("createCubeTexture");
    }
    if (gfxSucceeded(result)) {
        *texture = std::make_unique<NullCubeTexture>(link_, shared_, edge, levels, usage, format, pool);
    }
    return result;
}

GfxResult NullDevice::createRenderTarget(int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample, int32_t quality, bool lockable, std::unique_ptr<GfxSurface>* surface)
{
    // The quality is missing from this entry; it reaches only the description of the surface.
    shared_->log.add("createRenderTarget", {num(width), num(height), num(format), num(multiSample), num(lockable)});
    if (!surface) {
        return GFX_ERR_INVALID_CALL;
    }
    surface->reset();
    GfxResult result = gfxCheckRenderTarget(caps_, width, height, format, multiSample);
    if (gfxSucceeded(result)) {
        result = scripted("createRenderTarget");
    }
    if (gfxSucceeded(result)) {
        *surface = makeSurface(width, height, format, GFX_USAGE_RENDERTARGET, GFX_POOL_DEFAULT, multiSample, quality);
    }
    return result;
}

GfxResult NullDevice::createDepthStencilSurface(int32_t width, int32_t height, GfxFormat format,
    GfxMultisampleType multiSample, int32_t quality, std::unique_ptr<GfxSurface>* surface)
{
    shared_->log.add("createDepthStencilSurface", {num(width), num(height), num(format), num(multiSample)});
    if (!surface) {
        return GFX_ERR_INVALID_CALL;
    }
    surface->reset();
    // Checked by rules of its own, separate from those for colour targets. The usage given to the
    // surface below is what setDepthStencilSurface later tests.
    GfxResult result = gfxCheckDepthStencil(caps_, width, height, format, multiSample);
    if (gfxSucceeded(result)) {
        result = scripted("createDepthStencilSurface");
    }
    if (gfxSucceeded(result)) {
        *surface = makeSurface(width, height, format, GFX_USAGE_DEPTHSTENCIL, GFX_POOL_DEFAULT, multiSample, quality);
    }
    return result;
}

GfxResult NullDevice::createOffscreenPlainSurface(int32_t width, int32_t height, GfxFormat format, GfxPool pool,
    std::unique_ptr<GfxSurface>* surface)
{
    shared_->log.add("createOffscreenPlainSurface", {num(width), num(height), num(format), num(pool)});
    if (!surface) {
        return GFX_ERR_INVALID_CALL;
    }
    surface->reset();
    // The pool is the caller's choice here and is part of the check. The surface gets no usage
    // bits, so it can be bound neither as render target nor as depth buffer.
    GfxResult result = gfxCheckOffscreenPlain(caps_, width, height, format, pool);
    if (gfxSucceeded(result)) {
        result = scripted("createOffscreenPlainSurface");
    }
    if (gfxSucceeded(result)) {
        *surface = makeSurface(width, height, format, 0, pool, GFX_MULTISAMPLE_NONE, 0);
    }
    return result;
}

GfxResult NullDevice::setRenderTarget(int32_t index, GfxSurface* surface)
{
    shared_->log.add("setRenderTarget", {num(index), nullIdOf(surface)});
    // There is one target slot, and it cannot be emptied: an index other than 0 or a null surface
    // is refused, as is a surface made without render target usage.
    if (index != 0 || !surface || !owns(surface) || (surface->desc().usage & GFX_USAGE_RENDERTARGET) == 0) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setRenderTarget(surface);
    // Binding a target resets the viewport to cover it, so a viewport of the caller's own must be
    // set after this call. Going from 800x600 to a 256x256 target leaves a 256x256 viewport.
    state_.setViewport(GfxStateStore::fullViewport(surface));
    return GFX_OK;
}

GfxSurface* NullDevice::renderTarget(int32_t index) const
{
    return index == 0 ? state_.renderTarget() : nullptr;
}

GfxResult NullDevice::setDepthStencilSurface(GfxSurface* surface)
{
    shared_->log.add("setDepthStencilSurface", {nullIdOf(surface)});
    // The usage is tested only when there is a surface, since null has no description to read.
    if (!owns(surface) || (surface && (surface->desc().usage & GFX_USAGE_DEPTHSTENCIL) == 0)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setDepthStencil(surface);
    return GFX_OK;
}

GfxResult NullDevice::stretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
    const GfxRect* destinationRect, GfxTextureFilterType filter)
{
    shared_->log.add("stretchRect", {nullIdOf(source), nullIdOf(destination), num(filter)});
    // Copying a surface onto itself is refused, even between separate areas.
    if (!source || !destination || !owns(source) || !owns(destination) || source == destination) {
        return GFX_ERR_INVALID_CALL;
    }
    GfxRect sourceArea;
    GfxRect destinationArea;
    // The check also fills in both areas, which the copy below uses in place of the optional
    // rectangles.
    const GfxResult checked = gfxCheckStretch(source->desc(), sourceRect, destination->desc(), destinationRect,
        &sourceArea, &destinationArea);
    if (gfxFailed(checked)) {
        return checked;
    }
    // Asked before the copy, so a scripted failure leaves the destination's pixels untouched.
    const GfxResult result = scripted("stretchRect");
    if (gfxSucceeded(result)) {
        gfxContentWritten();
        // The filter appears only in the log and does not affect this copy. memoryOf is used
        // without a null test, so surfaces the device owns have to be memory surfaces.
        nullCopyScaled(*memoryOf(source), sourceArea, *memoryOf(destination), destinationArea);
    }
    return result;
}

GfxResult NullDevice::getRenderTargetData(GfxSurface* renderTarget, GfxSurface* destination)
{
    shared_->log.add("getRenderTargetData", {nullIdOf(renderTarget), nullIdOf(destination)});
    if (!renderTarget || !destination || !owns(renderTarget) || !owns(destination)) {
        return GFX_ERR_INVALID_CALL;
    }
    const GfxSurfaceDesc from = renderTarget->desc();
    const GfxResult checked = gfxCheckRenderTargetData(from, destination->desc());
    if (gfxFailed(checked)) {
        return checked;
    }
    const GfxResult result = scripted("getRenderTargetData");
    if (gfxSucceeded(result)) {
        // The render target's full size is used on both sides, so the copy relies on the check
        // above to admit only a destination that fits.
        const GfxRect whole {0, 0, from.width, from.height};
        gfxContentWritten();
        nullCopyScaled(*memoryOf(renderTarget), whole, *memoryOf(destination), whole);
    }
    return result;
}

GfxResult NullDevice::createVertexShader(std::span<const uint8_t> bytecode, std::unique_ptr<GfxVertexShader>* shader)
{
    shared_->log.add("createVertexShader", {num(bytecode.size())});
    if (!shader) {
        return GFX_ERR_INVALID_CALL;
    }
    shader->reset();
    std::span<const uint8_t> program;
    // The check hands back the part of the input that forms the program, and the shader is made
    // from that instead of the caller's full bytes.
    GfxResult result = GfxShader::checkBytecode(bytecode, GFX_SHADER_VERTEX, &program);
    if (gfxSucceeded(result)) {
        result = scripted("createVertexShader");
    }
    // As with declarations, an id is used up only when the shader is really made.
    if (gfxSucceeded(result)) {
        *shader = std::make_unique<NullShader<GfxVertexShader>>(link_, shared_->nextId++, program);
    }
    return result;
}

GfxResult NullDevice::createPixelShader(std::span<const uint8_t> bytecode, std::unique_ptr<GfxPixelShader>* shader)
{
    shared_->log.add("createPixelShader", {num(bytecode.size())});
    if (!shader) {
        return GFX_ERR_INVALID_CALL;
    }
    shader->reset();
    std::span<const uint8_t> program;
    // The expected kind is passed in, which is the difference from createVertexShader: each call
    // checks the bytecode against its own shader type.
    GfxResult result = GfxShader::checkBytecode(bytecode, GFX_SHADER_PIXEL, &program);
    if (gfxSucceeded(result)) {
        result = scripted("createPixelShader");
    }
    if (gfxSucceeded(result)) {
        *shader = std::make_unique<NullShader<GfxPixelShader>>(link_, shared_->nextId++, program);
    }
    return result;
}

GfxResult NullDevice::setVertexShader(GfxVertexShader* shader)
{
    shared_->log.add("setVertexShader", {nullIdOf(shader)});
    // A shader of another device is refused, and the one bound before stays.
    if (!owns(shader)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setVertexShader(shader);
    return GFX_OK;
}

GfxResult NullDevice::setPixelShader(GfxPixelShader* shader)
{
    shared_->log.add("setPixelShader", {nullIdOf(shader)});
    if (!owns(shader)) {
        return GFX_ERR_INVALID_CALL;
    }
    state_.setPixelShader(shader);
    return GFX_OK;
}

GfxResult NullDevice::setVertexShaderConstantF(int32_t start, const float* values, int32_t count)
{
    // The entry tells which constants were set but not their values; those go to state_, which
    // also decides on the range. The other constant setters work alike.
    shared_->log.add("setVertexShaderConstantF", {num(start), num(count)});
    return state_.setShaderConstantF(GFX_SHADER_VERTEX, start, values, count);
}

GfxResult NullDevice::setVertexShaderConstantI(int32_t start, const int32_t* values, int32_t count)
{
    shared_->log.add("setVertexShaderConstantI", {num(start), num(count)});
    return state_.setShaderConstantI(GFX_SHADER_VERTEX, start, values, count);
}

GfxResult NullDevice::setVertexShaderConstantB(int32_t start, const int32_t* values, int32_t count)
{
    shared_->log.add("setVertexShaderConstantB", {num(start), num(count)});
    return state_.setShaderConstantB(GFX_SHADER_VERTEX, start, values, count);
}

GfxResult NullDevice::setPixelShaderConstantF(int32_t start, const float* values, int32_t count)
{
    // Pixel constants go through the same state_ call as vertex constants, told apart by the
    // shader type alone.
    shared_->log.add("setPixelShaderConstantF", {num(start), num(count)});
    return state_.setShaderConstantF(GFX_SHADER_PIXEL, start, values, count);
}

GfxResult NullDevice::setPixelShaderConstantI(int32_t start, const int32_t* values, int32_t count)
{
    shared_->log.add("setPixelShaderConstantI", {num(start), num(count)});
    return state_.setShaderConstantI(GFX_SHADER_PIXEL, start, values, count);
}

GfxResult NullDevice::setPixelShaderConstantB(int32_t start, const int32_t* values, int32_t count)
{
    shared_->log.add("setPixelShaderConstantB", {num(start), num(count)});
    return state_.setShaderConstantB(GFX_SHADER_PIXEL, start, values, count);
}

GfxResult NullDevice::drawPrimitive(GfxPrimitiveType type, int32_t startVertex, int32_t primitiveCount)
{
    shared_->log.add("drawPrimitive", {num(type), num(startVertex), num(primitiveCount)});
    GfxDrawRange range;
    // Judges the draw against the bound state and fills `range` with the vertices it would read.
    GfxResult result = gfxCheckDraw(state_, type, startVertex, primitiveCount, &range);
    if (gfxSucceeded(result))
        result = scripted("drawPrimitive");
    // A draw that succeeds without covering a vertex is not counted.
    if (gfxSucceeded(result) && range.vertexCount > 0)
        countDraw();
    return result;
}

GfxResult NullDevice::drawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertexIndex, int32_t minIndex,
    int32_t vertexCount, int32_t startIndex, int32_t primitiveCount)
{
    // minIndex and vertexCount are used only for this entry; the vertices that count are found
    // below from the indices themselves.
    shared_->log.add("drawIndexedPrimitive", {num(type), num(baseVertexIndex), num(minIndex), num(vertexCount),
        num(startIndex), num(primitiveCount)});
    const auto* indices = dynamic_cast<const NullIndexBuffer*>(state_.indices());
    // Clamped at 0 so that a negative primitive count cannot give a negative index count. Two
    // triangles of a triangle list need 6 indices.
    const int32_t indexCount = static_cast<int32_t>(std::max<int64_t>(gfxVertexCount(type, primitiveCount), 0));
    // Scans the stored 16-bit indices the draw would use for the range they span. With no index
    // buffer the range stays at its default and the size passed on is 0, which leaves the verdict
    // to gfxCheckDrawIndexed.
    const GfxIndexRange indexRange = indices
        ? gfxIndexRange16(indices->storage().data(), indices->storage().size(), startIndex, indexCount)
        : GfxIndexRange {};
    GfxDrawRange range;
    GfxResult result = gfxCheckDrawIndexed(state_, type, baseVertexIndex, startIndex, primitiveCount,
        indices ? indices->storage().size() : 0, indexRange, &range);
    if (gfxSucceeded(result))
        result = scripted("drawIndexedPrimitive");
    // Counted under the same condition as in drawPrimitive: success and at least one vertex.
    if (gfxSucceeded(result) && range.vertexCount > 0)
        countDraw();
    return result;
}

} // namespace kv::platform
