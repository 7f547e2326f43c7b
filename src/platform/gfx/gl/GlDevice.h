// The device on OpenGL 4.5 (compatibility profile). It draws into
// framebuffers of its own (the back buffer is a texture or, multisampled, a
// renderbuffer) and copies the frame into the window on present, so a context
// without any window behaves exactly like one with.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxBufferStorage.h"
#include "platform/gfx/GfxDrawChecks.h"
#include "platform/gfx/GfxStateStore.h"
#include "platform/gfx/gl/GlCaps.h"
#include "platform/gfx/gl/GlContext.h"
#include "platform/gfx/gl/GlShaderPipeline.h"
#include "platform/gfx/gl/GlStateApplier.h"
#include "platform/gfx/gl/GlSurface.h"
#include "platform/gfx/gl/GlVertexArrayCache.h"

#include <array>
#include <unordered_map>

namespace kv::platform {

// Keeps the recorded device state in one store, state_, and the GL objects that realise it beside
// it. Lights, shader constants and most read-backs go straight to that store, while calls that
// must check or mark something first are only declared here. The dirty flags and the remembered
// bindings let a draw skip GL work whose inputs have not changed, so code that changes a binding
// has to keep them in step. A device is constructed first and then initialized; the pipeline
// accessors dereference their pointers unchecked and need that second step. Resources refer back
// to the device through link_ and report their end through the privately inherited
// GfxResourceOwner.
class GlDevice final : public GfxDevice, private GfxResourceOwner {
public:
    GlDevice(std::shared_ptr<GlContext> context, const GlLimits& limits);
    ~GlDevice() override;

    // Builds the frame buffers and the pipeline; a failure leaves the device unusable.
    GfxResult initialize(const GfxPresentParameters& parameters);
    // Presents drawn this far (tests check that presenting reached the context).
    int32_t presentCount() const { return presentCount_; }
    const GlLimits& limits() const { return limits_; }

    // The answer is constant: the device has no lost state to report, so a caller that polls here
    // before drawing is never told to reset.
    GfxResult testCooperativeLevel() override { return GFX_OK; }
    GfxResult reset(const GfxPresentParameters& parameters) override;
    const GfxPresentParameters& presentParameters() const override { return parameters_; }
    // The caps are a part of limits_, returned by reference, so the reference is good only as long
    // as the device lives.
    const GfxCaps& caps() const override { return limits_.caps; }
    int64_t availableTextureMemory() const override;
    GfxResult beginScene() override;
    GfxResult endScene() override;
    GfxResult present(const GfxRect* sourceRect) override;
    GfxResult clear(int32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
        uint32_t stencil) override;
    GfxResult setViewport(const GfxViewport& viewport) override;
    // Read-backs like this one answer from the store and not from GL: they cost no driver round
    // trip and give the recorded value, even when a later draw has yet to apply it.
    GfxViewport viewport() const override { return state_.viewport(); }
    GfxResult setScissorRect(const GfxRect& rect) override;
    void setGammaRamp(int32_t swapChain, uint32_t flags, const GfxGammaRamp& ramp) override;
    GfxGammaRamp gammaRamp(int32_t swapChain) const override;
    GfxResult setCursorProperties(int32_t hotSpotX, int32_t hotSpotY, GfxSurface* image) override;
    bool showCursor(bool show) override;
    GfxResult setClipPlane(int32_t index, const GfxPlane& plane) override;
    GfxPlane clipPlane(int32_t index) const override { return state_.clipPlane(index); }

    GfxResult setRenderState(GfxRenderState state, uint32_t value) override;
    uint32_t renderState(GfxRenderState state) const override { return state_.renderState(state); }
    GfxResult setSamplerState(int32_t sampler, GfxSamplerState state, uint32_t value) override;
    uint32_t samplerState(int32_t sampler, GfxSamplerState state) const override;
    GfxResult setTextureStageState(int32_t stage, GfxTextureStageState state, uint32_t value) override;
    uint32_t textureStageState(int32_t stage, GfxTextureStageState state) const override;
    GfxResult setTransform(GfxTransformState slot, const GfxMatrix& matrix) override;
    GfxMatrix transform(GfxTransformState slot) const override { return state_.transform(slot); }
    // The store takes the light without any GL call here. Its type and enabled flag shape the
    // vertex key when GlFixedFunctionState reads them, while its position and colours reach the
    // program as uniforms, so moving a light needs no new program.
    GfxResult setLight(int32_t index, const GfxLight& light) override { return state_.setLight(index, light); }
    GfxResult lightEnable(int32_t index, bool enable) override { return state_.lightEnable(index, enable); }
    GfxResult setMaterial(const GfxMaterial& material) override;

    GfxResult setTexture(int32_t stage, GfxBaseTexture* texture) override;
    GfxBaseTexture* texture(int32_t stage) const override { return state_.texture(stage); }
    GfxResult setVertexDeclaration(GfxVertexDeclaration* declaration) override;
    GfxResult setStreamSource(int32_t stream, GfxVertexBuffer* buffer, int32_t offset, int32_t stride) override;
    GfxResult setIndices(GfxIndexBuffer* buffer) override;

    // Like the other create calls, it hands the new object out through a unique_ptr: the caller
    // owns it and may destroy it at any time, which is why the device needs resourceDestroyed to
    // forget what it remembers about it.
    GfxResult createVertexBuffer(int32_t size, uint32_t usage, GfxPool pool,
        std::unique_ptr<GfxVertexBuffer>* buffer) override;
    GfxResult createIndexBuffer(int32_t size, uint32_t usage, GfxFormat format, GfxPool pool,
        std::unique_ptr<GfxIndexBuffer>* buffer) override;
    GfxResult createVertexDeclaration(const std::vector<GfxVertexElement>& elements,
        std::unique_ptr<GfxVertexDeclaration>* declaration) override;
    GfxResult createTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, GfxFormat format,
        GfxPool pool, std::unique_ptr<GfxTexture>* texture) override;
    GfxResult createCubeTexture(int32_t edge, int32_t levels, uint32_t usage, GfxFormat format, GfxPool pool,
        std::unique_ptr<GfxCubeTexture>* texture) override;
    GfxResult createRenderTarget(int32_t width, int32_t height, GfxFormat format, GfxMultisampleType multiSample,
        int32_t quality, bool lockable, std::unique_ptr<GfxSurface>* surface) override;
    GfxResult createDepthStencilSurface(int32_t width, int32_t height, GfxFormat format,
        GfxMultisampleType multiSample, int32_t quality, std::unique_ptr<GfxSurface>* surface) override;
    GfxResult createOffscreenPlainSurface(int32_t width, int32_t height, GfxFormat format, GfxPool pool,
        std::unique_ptr<GfxSurface>* surface) override;

    // The device keeps ownership. A pointer taken from here dangles once backBuffer_ is replaced,
    // so callers should ask again and not store it.
    GfxSurface* backBuffer() override { return backBuffer_.get(); }
    GfxResult setRenderTarget(int32_t index, GfxSurface* surface) override;
    // Only target 0 exists. Any other index, a negative one included, reads as null and not as an
    // error.
    GfxSurface* renderTarget(int32_t index) const override { return index == 0 ? state_.renderTarget() : nullptr; }
    GfxResult setDepthStencilSurface(GfxSurface* surface) override;
    GfxSurface* depthStencilSurface() const override { return state_.depthStencil(); }
    GfxResult stretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
        const GfxRect* destinationRect, GfxTextureFilterType filter) override;
    GfxResult getRenderTargetData(GfxSurface* renderTarget, GfxSurface* destination) override;

    GfxResult createVertexShader(std::span<const uint8_t> bytecode, std::unique_ptr<GfxVertexShader>* shader) override;
    GfxResult createPixelShader(std::span<const uint8_t> bytecode, std::unique_ptr<GfxPixelShader>* shader) override;
    GfxResult setVertexShader(GfxVertexShader* shader) override;
    GfxVertexShader* vertexShader() const override { return state_.vertexShader(); }
    GfxResult setPixelShader(GfxPixelShader* shader) override;
    GfxPixelShader* pixelShader() const override { return state_.pixelShader(); }
    // The six constant setters differ only in stage and value type. Start and count pass on
    // unchecked, so the store decides what is in range, and its result is returned as it is.
    GfxResult setVertexShaderConstantF(int32_t start, const float* values, int32_t count) override
    {
        return state_.setShaderConstantF(GFX_SHADER_VERTEX, start, values, count);
    }
    GfxResult setVertexShaderConstantI(int32_t start, const int32_t* values, int32_t count) override
    {
        return state_.setShaderConstantI(GFX_SHADER_VERTEX, start, values, count);
    }
    GfxResult setVertexShaderConstantB(int32_t start, const int32_t* values, int32_t count) override
    {
        return state_.setShaderConstantB(GFX_SHADER_VERTEX, start, values, count);
    }
    GfxResult setPixelShaderConstantF(int32_t start, const float* values, int32_t count) override
    {
        return state_.setShaderConstantF(GFX_SHADER_PIXEL, start, values, count);
    }
    GfxResult setPixelShaderConstantI(int32_t start, const int32_t* values, int32_t count) override
    {
        return state_.setShaderConstantI(GFX_SHADER_PIXEL, start, values, count);
    }
    GfxResult setPixelShaderConstantB(int32_t start, const int32_t* values, int32_t count) override
    {
        return state_.setShaderConstantB(GFX_SHADER_PIXEL, start, values, count);
    }

    // The programs of this device's context, for tests and measurements.
    const GlShaderPipeline& shaderPipeline() const { return *pipeline_; }
    // Dereferences the pointer without a test, so it must not be called before the vertex array
    // cache has been built.
    const GlVertexArrayCache& vertexArrays() const { return *vertexArrays_; }

    GfxResult drawPrimitive(GfxPrimitiveType type, int32_t startVertex, int32_t primitiveCount) override;
    // The last argument counts primitives, not indices: 12 triangles of a triangle list read 36
    // indices from startIndex on.
    GfxResult drawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertexIndex, int32_t minIndex,
        int32_t vertexCount, int32_t startIndex, int32_t primitiveCount) override;

private:
    // Only the address of the dying resource is of use here. It serves as the key into
    // shaderSerials_ and as the value to look for in boundTextureOwners_; an entry left behind
    // could later be mistaken for a new resource at the same address.
    void resourceDestroyed(const GfxResource* resource) override;
    // Null counts as owned, so an empty slot passes the same test as a resource. Otherwise the
    // links are compared by address, and a resource that carries another link fails.
    bool owns(const GfxResource* resource) const { return !resource || resource->link() == link_.get(); }
    GfxResult createFrameBuffers();
    std::unique_ptr<GlSurface> makeColorSurface(int32_t width, int32_t height, GfxFormat format,
        GfxMultisampleType multiSample, int32_t quality, bool lockable);
    std::unique_ptr<GlSurface> makeDepthSurface(int32_t width, int32_t height, GfxFormat format,
        GfxMultisampleType multiSample, int32_t quality);
    int32_t samplesOf(GfxMultisampleType type, int32_t quality) const;
    GlTargetTraits targetTraits() const;
    void applyViewport();
    void applyScissor();
    void bindTargets();
    // The result is nodiscard because a draw must not go on to GL when the preparation says no.
    [[nodiscard]] bool prepareDraw(bool indexed);
    // The vertices an indexed draw's indices reach, looked up again only
    // when the draw's index range or the index bytes changed since the
    // last: draw after draw of one mesh part reads the same indices.
    GfxIndexRange indexRangeOf(const GfxBufferStorage& storage, int32_t startIndex, int32_t indexCount);
    // A memo of one entry, keyed by the storage, its generation, and the first index and count.
    // The address alone would not do, since the bytes behind it can be rewritten. Drawing 36
    // indices from 0 twice hits the memo; with a write to the buffer in between, the generation
    // differs and the range is looked up again.
    struct IndexRangeMemo {
        // Null matches no real storage, so the first indexed draw cannot hit the empty memo.
        const GfxBufferStorage* storage = nullptr;
        uint64_t generation = 0;
        int32_t startIndex = 0;
        int32_t indexCount = 0;
        GfxIndexRange range;
    };
    IndexRangeMemo lastIndexRange_;
    GfxIndexedDrawCheck indexedDrawCheck_;
    // One body serves both stages: the template argument fixes the class handed out and the stage
    // argument says which kind is built, so the two must agree.
    template <typename Shader>
    GfxResult createShader(std::span<const uint8_t> bytecode, GfxShaderStage stage, std::unique_ptr<Shader>* shader);
    // Copies between two surfaces through the blit framebuffers.
    [[nodiscard]]
    bool blit(const GlSurface& source, const GfxRect& from, const GlSurface& destination, const GfxRect& to,
        GLenum filter);
    void blitToWindow(const GfxRect& from);

    // Declared before the GL objects because members are destroyed in reverse order: the pipeline,
    // the vertex arrays and the surfaces go while the device still holds its context.
    std::shared_ptr<GlContext> context_;
    GlLimits limits_;
    // The identity of this device as its resources know it; owns() compares this pointer, so it
    // has to stay the same while any of them live.
    std::shared_ptr<GfxDeviceLink> link_;
    GfxPresentParameters parameters_;
    GfxStateStore state_;
    std::unique_ptr<GlSurface> backBuffer_;
    std::unique_ptr<GlSurface> autoDepthStencil_;
    std::unique_ptr<GlShaderPipeline> pipeline_;
    std::unique_ptr<GlVertexArrayCache> vertexArrays_;
    // The serials of the shaders this device made, to drop their programs
    // when they die (a dying resource is no longer of its own type).
    std::unordered_map<const GfxResource*, uint64_t> shaderSerials_;
    // GL never generates the name 0 for a framebuffer, so 0 means not created yet. Binding 0 would
    // select the context's default framebuffer instead of one of the device's own.
    GLuint drawFramebuffer_ = 0;
    GLuint readFramebuffer_ = 0;
    GLuint writeFramebuffer_ = 0;
    std::array<GLuint, GFX_MAX_SAMPLERS> samplers_ {};
    // Whoever sets a flag here must also clear textureUnitsSettled_, or the next draw takes the
    // units as settled and never looks at the flag.
    std::array<bool, GFX_MAX_SAMPLERS> samplerDirty_ {};
    // Every unit holds what the state asks for and no sampler is dirty:
    // nothing a draw needs to look at until a texture, a sampler state or a
    // unit's binding changes (draw after draw of one material changes none).
    bool textureUnitsSettled_ = false;
    // The GL name last bound to each unit, 0 for none. It has to change together with the owner
    // entry of the same index: GL may hand a deleted name out again, and a stale entry would make
    // the new texture look bound already.
    std::array<GLuint, GFX_MAX_SAMPLERS> boundTextures_ {};
    // The texture each unit's name belongs to, so its destruction unbinds it.
    std::array<const GfxResource*, GFX_MAX_SAMPLERS> boundTextureOwners_ {};
    // Starts true because nothing has been bound yet, so the first use has to bind the targets.
    bool targetsDirty_ = true;
    GfxGammaRamp gammaRamp_;
    int32_t presentCount_ = 0;
    bool cursorVisible_ = false;
};

} // namespace kv::platform
