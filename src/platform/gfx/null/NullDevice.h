// A device without pixels: it keeps every state, owns CPU-backed resources,
// records every call with its arguments and returns scripted results, so the
// renderer's state machines (lost devices, allocation fallbacks, state
// caches) can be tested exactly.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxStateStore.h"
#include "platform/gfx/null/NullResources.h"

namespace kv::platform {

// Implements the device interface without a GPU, answering queries from plain members. The inline
// getters read back what state_, parameters_ and caps_ hold, while the log and the script sit in
// shared_, which the surfaces of this backend hold as well. Resources leave the create methods as
// unique pointers owned by the caller, whereas the bind methods take raw pointers and leave
// ownership where it was. Membership is decided by link_: owns() compares a resource's link with
// the device's own. Inheriting GfxResourceOwner privately keeps the destruction callback out of
// the device's public interface.
class NullDevice final : public GfxDevice, private GfxResourceOwner {
public:
    // The caller can keep its own shared pointer to the same NullShared and so read the log or
    // prepare the script before the device exists and after it is gone.
    NullDevice(std::shared_ptr<NullShared> shared, const GfxCaps& caps, const GfxPresentParameters& parameters);
    ~NullDevice() override;

    // The reference points into the shared block, not into the device. It stays valid for as long
    // as something still holds that block.
    GfxCallLog& log() { return shared_->log; }
    NullScript& script() { return shared_->script; }
    int32_t presentCount() const { return presentCount_; }
    bool cursorVisible() const { return cursorVisible_; }
    // This is the same store that answers viewport(), renderState(), texture() and the other
    // inline getters, so what a test reads here agrees with what the renderer reads through the
    // interface.
    const GfxStateStore& state() const { return state_; }

    GfxResult testCooperativeLevel() override;
    GfxResult reset(const GfxPresentParameters& parameters) override;
    // Returned by reference, so a caller that needs the values from before a change of parameters_
    // must copy them first.
    const GfxPresentParameters& presentParameters() const override { return parameters_; }
    const GfxCaps& caps() const override { return caps_; }
    // A fixed 536,870,912 bytes (512 times 1,048,576), which does not shrink as resources are
    // created. The operand is 64-bit before the shift, so larger figures, such as 4096 for 4 GiB,
    // would not overflow either.
    int64_t availableTextureMemory() const override { return int64_t {512} << 20; }
    GfxResult beginScene() override;
    GfxResult endScene() override;
    GfxResult present(const GfxRect* sourceRect) override;
    GfxResult clear(int32_t count, const GfxRect* rects, uint32_t flags, GfxColor color, float z,
        uint32_t stencil) override;
    GfxResult setViewport(const GfxViewport& viewport) override;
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
    GfxResult setLight(int32_t index, const GfxLight& light) override;
    GfxResult lightEnable(int32_t index, bool enable) override;
    GfxResult setMaterial(const GfxMaterial& material) override;

    GfxResult setTexture(int32_t stage, GfxBaseTexture* texture) override;
    // The pointer is the raw one held by the state store and carries no ownership; null means that
    // nothing is bound.
    GfxBaseTexture* texture(int32_t stage) const override { return state_.texture(stage); }
    GfxResult setVertexDeclaration(GfxVertexDeclaration* declaration) override;
    GfxResult setStreamSource(int32_t stream, GfxVertexBuffer* buffer, int32_t offset, int32_t stride) override;
    GfxResult setIndices(GfxIndexBuffer* buffer) override;

    // As with the other create methods, the result code and the object travel separately: the
    // object arrives through the out parameter, and its unique pointer makes the caller
    // responsible for destroying it.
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

    // The device keeps ownership, unlike with surfaces from the create methods. Do not delete the
    // pointer, and fetch it again after anything that can replace backBuffer_, since an old one
    // would dangle.
    GfxSurface* backBuffer() override { return backBuffer_.get(); }
    GfxResult setRenderTarget(int32_t index, GfxSurface* surface) override;
    GfxSurface* renderTarget(int32_t index) const override;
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
    GfxResult setVertexShaderConstantF(int32_t start, const float* values, int32_t count) override;
    GfxResult setVertexShaderConstantI(int32_t start, const int32_t* values, int32_t count) override;
    GfxResult setVertexShaderConstantB(int32_t start, const int32_t* values, int32_t count) override;
    GfxResult setPixelShaderConstantF(int32_t start, const float* values, int32_t count) override;
    GfxResult setPixelShaderConstantI(int32_t start, const int32_t* values, int32_t count) override;
    GfxResult setPixelShaderConstantB(int32_t start, const int32_t* values, int32_t count) override;

    GfxResult drawPrimitive(GfxPrimitiveType type, int32_t startVertex, int32_t primitiveCount) override;
    GfxResult drawIndexedPrimitive(GfxPrimitiveType type, int32_t baseVertexIndex, int32_t minIndex,
        int32_t vertexCount, int32_t startIndex, int32_t primitiveCount) override;

private:
    // Private here but public to callers that hold the device as a GfxResourceOwner, as code
    // inside this class can hand it out.
    void resourceDestroyed(const GfxResource* resource) override;
    // Null counts as owned, so an argument check built on this lets a null through. Any other
    // resource must still be alive, because its link is read. Links are compared by address: a
    // texture made by a second NullDevice carries that device's link and is refused, even if both
    // devices share one NullShared.
    bool owns(const GfxResource* resource) const { return !resource || resource->link() == link_.get(); }
    GfxResult createFrameBuffers();
    // The scripted result of a creation, recorded as a failed call when set.
    GfxResult scripted(const char* call);
    // Returns the concrete type so that the result fits backBuffer_ and autoDepthStencil_; it
    // still converts to a unique pointer to GfxSurface for callers of the interface.
    std::unique_ptr<NullSurface> makeSurface(int32_t width, int32_t height, GfxFormat format, uint32_t usage,
        GfxPool pool, GfxMultisampleType multiSample, int32_t quality);

    // Surfaces hold their own reference too, so their lock and unlock hooks can still write to the
    // log after the device has been destroyed.
    std::shared_ptr<NullShared> shared_;
    // Its address is the identity that owns() tests, so it must stay the same object while
    // resources created with it are in use.
    std::shared_ptr<GfxDeviceLink> link_;
    // Capabilities and parameters are stored by value, so the arguments of the constructor need
    // not outlive it.
    GfxCaps caps_;
    GfxPresentParameters parameters_;
    GfxStateStore state_;
    // Declared after shared_, link_ and state_ on purpose: members are destroyed in reverse order,
    // so the frame surfaces go while those three still exist. Keep this order when adding members.
    std::unique_ptr<NullSurface> backBuffer_;
    // Ownership only. depthStencilSurface() answers from state_, so the bound surface and this one
    // can differ.
    std::unique_ptr<NullSurface> autoDepthStencil_;
    GfxGammaRamp gammaRamp_;
    bool cursorVisible_ = false;
    int32_t presentCount_ = 0;
};

} // namespace kv::platform
