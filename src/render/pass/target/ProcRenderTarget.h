// A texture the renderer draws into instead of loading: the post-processing,
// depth, shadow, mirror and screenshot targets. A drawable target owns a
// render-to-surface object made with its texture, and every pass into it is
// bracketed by beginScene and endScene. Targets are sized by the renderer's
// own references before their texture is made; a target whose texture the
// device refuses is made smaller, and one that runs out of memory when a
// pass begins is made again at half size for the next pass.
#pragma once

#include "render/resource/texture/ProcTexMap.h"
#include "render/pass/target/RenderToSurface.h"

#include <memory>
#include <string>

namespace kv {

class PassContext;
class SceneShadows;
struct FrameView;
class TextureRef;

// The ground area an orthographic pass covers, seen from above; bottomHeight
// is handed to every context that draws into the pass.
struct OrthoArea {
    float centreX = 0.0f;
    float centreZ = 0.0f;
    float sizeX = 1.0f;
    float sizeZ = 1.0f;
    float bottomHeight = 0.0f;
};

class ProcRenderTarget : public ProcTexMap {
public:
    // Texture creation gives up after this many halvings.
    static constexpr int32_t CREATE_ATTEMPTS = 7;
    // No side is halved below this.
    static constexpr int32_t SMALLEST_SIDE = 8;

    ProcRenderTarget(const TextureEnvironment& environment, std::string name, platform::GfxFormat format,
        int32_t width, int32_t height);
    ~ProcRenderTarget() override;

    void freeData() override;

    // Makes the texture from the target's fields (halving a refused size, at
    // most CREATE_ATTEMPTS times) and, for a drawable target, its surface
    // renderer. With `out` the texture goes to the caller and the target
    // keeps none. False (logged) when no texture can be made.
    [[nodiscard]] bool create(std::unique_ptr<platform::GfxTexture>* out = nullptr);
    // Starts a pass into the target, cleared with `clear`. False when the
    // target is not drawable, has no texture (logged) or cannot be bound.
    [[nodiscard]] bool beginScene(bool clear);
    // Ends the pass; false without a surface renderer or when not drawable.
    bool endScene();
    void releaseSurface() { surface_ = nullptr; }

    // Sizing, before the texture is made. A capture target (from the back
    // buffer) is filled by copying and never begun.
    void setupFromBackBuffer(int32_t shift);
    void setupFromSource(const TextureRef& source, int32_t shift = 0);
    // The back buffer's format and the given size.
    void setupFromBackBufferFormat(int32_t width, int32_t height);
    // A shadow map: A8, one level, no depth buffer, cleared to 0.
    void setupShadow(int32_t width, int32_t height);

    // The area seen from above drawn into the target by every registered
    // context: world x across, world z down the target, higher points
    // nearer. True when the pass could not begin; false without a device or
    // when the texture cannot be made.
    [[nodiscard]] bool renderSceneOrtho(PassContext& render, const OrthoArea& area);
    // The projection of that pass (row vectors): world (x, y, z) to the
    // target's clip space.
    static platform::GfxMatrix orthoProjection(const OrthoArea& area);
    // The casters of `shadows` into the target for the view, each into its
    // atlas slot. False without a texture or device; true when the pass
    // could not begin (nothing drawn).
    [[nodiscard]] bool renderShadowCasters(SceneShadows& shadows, const FrameView& view);

    RenderToSurface* renderToSurface() const { return surfaceRenderer_.get(); }
    platform::GfxSurface* surface() const { return surface_; }
    bool drawable() const { return drawable_; }
    bool withDepth() const { return withDepth_; }
    bool dynamic() const { return dynamic_; }
    uint32_t clearColour() const { return clearColour_; }
    bool useOwnClearColour() const { return useOwnClearColour_; }
    platform::GfxPool pool() const { return pool_; }
    int32_t mipLevels() const { return mipLevels_; }

protected:
    // A texture already made: "Can't twice allocate %s texture".
    bool refuseSecondLoad() const;
    // The back buffer of the device; none without a device.
    const platform::GfxPresentParameters* backBuffer() const;
    // Drops a texture whose size or format is about to change.
    void resize(int32_t width, int32_t height, platform::GfxFormat format);
    // The whole texture cleared to opaque black once, outside any pass, for
    // a target that is filled by copying: better black than whatever the
    // memory held. A refused step leaves the texture as the device made it;
    // the device's target and viewport are given back.
    void clearToBlack();

    uint32_t clearColour_ = 0;
    bool useOwnClearColour_ = false;
    bool dynamic_ = true;
    bool withDepth_ = false;
    bool drawable_ = true;

private:
    bool createSurfaceRenderer();

    platform::GfxSurface* surface_ = nullptr;
    std::unique_ptr<RenderToSurface> surfaceRenderer_;
};

} // namespace kv
