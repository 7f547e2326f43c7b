// The drawing device: presentation, scenes, states, resources and draws, in
// the shape the renderer was written against. One device draws into one back
// buffer; a real context is never lost, but a scripted device can be.
//
// Conventions every backend keeps: depth runs 0..1, front faces are clockwise
// on screen, pixel centres sit on integer coordinates, surface row 0 is the
// top row, transforms use row vectors (p * World * View * Projection), and a
// clear touches only the viewport.
#pragma once

#include "platform/gfx/GfxBuffers.h"
#include "platform/gfx/GfxCaps.h"
#include "platform/gfx/GfxRenderStates.h"
#include "platform/gfx/GfxShader.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxTextureStates.h"
#include "platform/gfx/GfxVertexDeclaration.h"

#include <memory>

namespace kv::platform {

class GfxDevice {
public:
    virtual ~GfxDevice() = default;
    GfxDevice() = default;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // ---- device and presentation
    virtual GfxResult testCooperativeLevel() = 0;
    // Rebuilds the back buffer and automatic depth buffer; every state returns
    // to its default.
    virtual GfxResult reset(const GfxPresentParameters& parameters) = 0;
    virtual const GfxPresentParameters& presentParameters() const = 0;
    virtual const GfxCaps& caps() const = 0;
    virtual int64_t availableTextureMemory() const = 0;
    virtual GfxResult beginScene() = 0;
    virtual GfxResult endScene() = 0;
    // sourceRect null presents the whole back buffer.
    virtual GfxResult present(const GfxRect* sourceRect) = 0;
    // rects null (count 0) clears the whole viewport; otherwise each rect
    // within the viewport.
    virtual GfxResult clear(int32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
        uint32_t stencil) = 0;
    virtual GfxResult setViewport(const GfxViewport& viewport) = 0;
    virtual GfxViewport viewport() const = 0;
    virtual GfxResult setScissorRect(const GfxRect& rect) = 0;
    virtual void setGammaRamp(int32_t swapChain, uint32_t flags, const GfxGammaRamp& ramp) = 0;
    virtual GfxGammaRamp gammaRamp(int32_t swapChain) const = 0;
    // The cursor image is copied from an A8R8G8B8 surface.
    virtual GfxResult setCursorProperties(int32_t hotSpotX, int32_t hotSpotY, GfxSurface* image) = 0;
    // Returns whether the cursor was shown before.
    virtual bool showCursor(bool show) = 0;
    virtual GfxResult setClipPlane(int32_t index, const GfxPlane& plane) = 0;
    virtual GfxPlane clipPlane(int32_t index) const = 0;

    // ---- states
    virtual GfxResult setRenderState(GfxRenderState state, uint32_t value) = 0;
    virtual uint32_t renderState(GfxRenderState state) const = 0;
    virtual GfxResult setSamplerState(int32_t sampler, GfxSamplerState state, uint32_t value) = 0;
    virtual uint32_t samplerState(int32_t sampler, GfxSamplerState state) const = 0;
    virtual GfxResult setTextureStageState(int32_t stage, GfxTextureStageState state, uint32_t value) = 0;
    virtual uint32_t textureStageState(int32_t stage, GfxTextureStageState state) const = 0;
    virtual GfxResult setTransform(GfxTransformState slot, const GfxMatrix& matrix) = 0;
    virtual GfxMatrix transform(GfxTransformState slot) const = 0;
    virtual GfxResult setLight(int32_t index, const GfxLight& light) = 0;
    virtual GfxResult lightEnable(int32_t index, bool enable) = 0;
    virtual GfxResult setMaterial(const GfxMaterial& material) = 0;

    // ---- bindings (null unbinds)
    virtual GfxResult setTexture(int32_t stage, GfxBaseTexture* texture) = 0;
    virtual GfxBaseTexture* texture(int32_t stage) const = 0;
    virtual GfxResult setVertexDeclaration(GfxVertexDeclaration* declaration) = 0;
    virtual GfxResult setStreamSource(int32_t stream, GfxVertexBuffer* buffer, int32_t offset, int32_t stride) = 0;
    virtual GfxResult setIndices(GfxIndexBuffer* buffer) = 0;

    // ---- resources
    virtual GfxResult createVertexBuffer(int32_t size, uint32_t usage, GfxPool pool,
        std::unique_ptr<GfxVertexBuffer>* buffer) = 0;
    // Only INDEX16 is offered: the renderer's indices are 16-bit.
    virtual GfxResult createIndexBuffer(int32_t size, uint32_t usage, GfxFormat format, GfxPool pool,
        std::unique_ptr<GfxIndexBuffer>* buffer) = 0;
    virtual GfxResult createVertexDeclaration(const std::vector<GfxVertexElement>& elements,
        std::unique_ptr<GfxVertexDeclaration>* declaration) = 0;
    // levels 0 asks for the whole chain.
    virtual GfxResult createTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, GfxFormat format,
        GfxPool pool, std::unique_ptr<GfxTexture>* texture) = 0;
    virtual GfxResult createCubeTexture(int32_t edge, int32_t levels, uint32_t usage, GfxFormat format, GfxPool pool,
        std::unique_ptr<GfxCubeTexture>* texture) = 0;
    virtual GfxResult createRenderTarget(int32_t width, int32_t height, GfxFormat format,
        GfxMultisampleType multiSample, int32_t quality, bool lockable, std::unique_ptr<GfxSurface>* surface) = 0;
    virtual GfxResult createDepthStencilSurface(int32_t width, int32_t height, GfxFormat format,
        GfxMultisampleType multiSample, int32_t quality, std::unique_ptr<GfxSurface>* surface) = 0;
    // SYSTEMMEM or SCRATCH memory the CPU reads and writes.
    virtual GfxResult createOffscreenPlainSurface(int32_t width, int32_t height, GfxFormat format, GfxPool pool,
        std::unique_ptr<GfxSurface>* surface) = 0;

    // ---- targets and copies
    virtual GfxSurface* backBuffer() = 0;
    // Render target 0 only; setting it resets the viewport to its size.
    virtual GfxResult setRenderTarget(int32_t index, GfxSurface* surface) = 0;
    virtual GfxSurface* renderTarget(int32_t index) const = 0;
    virtual GfxResult setDepthStencilSurface(GfxSurface* surface) = 0;
    virtual GfxSurface* depthStencilSurface() const = 0;
    // Scaled copy between render targets or textures; resolves multisampling.
    virtual GfxResult stretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* destination,
        const GfxRect* destinationRect, GfxTextureFilterType filter) = 0;
    // Copies a render target into a SYSTEMMEM surface of the same size and format.
    virtual GfxResult getRenderTargetData(GfxSurface* renderTarget, GfxSurface* destination) = 0;

    // ---- shaders: compiled shader-model-2 token streams, copied. A null
    // shader returns its stage to the fixed-function pipeline. Constant
    // registers belong to the device, not to a shader: a register keeps its
    // value until it is set again. Counts are registers (four values each
    // for float and int registers, one for bool registers).
    virtual GfxResult createVertexShader(std::span<const uint8_t> bytecode,
        std::unique_ptr<GfxVertexShader>* shader) = 0;
    virtual GfxResult createPixelShader(std::span<const uint8_t> bytecode, std::unique_ptr<GfxPixelShader>* shader) = 0;
    virtual GfxResult setVertexShader(GfxVertexShader* shader) = 0;
    virtual GfxVertexShader* vertexShader() const = 0;
    virtual GfxResult setPixelShader(GfxPixelShader* shader) = 0;
    virtual GfxPixelShader* pixelShader() const = 0;
    virtual GfxResult setVertexShaderConstantF(int32_t start, const float* values, int32_t count) = 0;
    virtual GfxResult setVertexShaderConstantI(int32_t start, const int32_t* values, int32_t count) = 0;
    virtual GfxResult setVertexShaderConstantB(int32_t start, const int32_t* values, int32_t count) = 0;
    virtual GfxResult setPixelShaderConstantF(int32_t start, const float* values, int32_t count) = 0;
    virtual GfxResult setPixelShaderConstantI(int32_t start, const int32_t* values, int32_t count) = 0;
    virtual GfxResult setPixelShaderConstantB(int32_t start, const int32_t* values, int32_t count) = 0;

    // ---- draws
    virtual GfxResult drawPrimitive(GfxPrimitiveType type, int32_t startVertex, int32_t primitiveCount) = 0;
    virtual GfxResult drawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertexIndex, int32_t minIndex,
        int32_t vertexCount, int32_t startIndex, int32_t primitiveCount) = 0;

    // Draw calls that reached the driver since the device was made (a
    // refused or empty draw is none): what a frame costs the driver,
    // whichever way the renderer batched it.
    int64_t drawCount() const { return drawCount_; }

protected:
    // A backend counts each draw it accepts; the draw writes its target.
    void countDraw()
    {
        ++drawCount_;
        noteTargetWrite();
    }
    // A draw or clear into the current target: one into anything but the
    // back buffer writes a picture a frame may sample (content stamp).
    void noteTargetWrite();

private:
    int64_t drawCount_ = 0;
};

// Vertices a draw of `primitiveCount` primitives of a type reads; -1 for an
// unknown type or a negative count.
int64_t gfxVertexCount(GfxPrimitiveType type, int32_t primitiveCount);

} // namespace kv::platform
