// The render targets the texture manager registers: the depth target, the
// post-processing and shadow targets, the mirror and the save-game
// screenshot targets (one drawn into, four that show stored pictures).
#pragma once

#include "core/image/ImageBuffer.h"
#include "render/MirrorCamera.h"
#include "render/texture/ProcRenderTarget.h"

#include <array>

namespace kv {

struct RenderCamera;

// The scene's depth, at the back buffer's size.
class ProcDepth final : public ProcRenderTarget {
public:
    explicit ProcDepth(const TextureEnvironment& environment);
    [[nodiscard]] bool load() override;
};

// A post-processing or shadow target: sized before it is loaded, in the back
// buffer's format unless the sizing gives one.
class ProcHDR : public ProcRenderTarget {
public:
    ProcHDR(const TextureEnvironment& environment, std::string name);
    [[nodiscard]] bool load() override;

protected:
    ProcHDR(const TextureEnvironment& environment, std::string name, bool withDepth);
};

// The water's reflection: sized as a post-processing target, with a depth
// buffer; the water reports the plane it reflects in every fixed step.
class ProcMirror final : public ProcHDR {
public:
    explicit ProcMirror(const TextureEnvironment& environment);

    void setPlane(const std::array<float, 3>& point, const std::array<float, 3>& normal);
    const std::array<float, 3>& planePoint() const { return planePoint_; }
    const std::array<float, 3>& planeNormal() const { return planeNormal_; }
    // A plane was set since the last mirror pass.
    bool planePending() const { return planePending_; }
    void setPlanePending(bool pending) { planePending_ = pending; }

    // The mirror pass, once a plane was set since the last one: the current
    // scene through its camera reflected in the plane (in Stillframe the
    // target is only cleared). A frame without a plane keeps the last
    // reflection. False without a texture.
    [[nodiscard]] bool render(RenderCore& render);

private:
    MirrorCamera camera_;
    std::array<float, 3> planePoint_ {0.0f, 0.0f, 0.0f};
    std::array<float, 3> planeNormal_ {0.0f, 1.0f, 0.0f};
    bool planePending_ = false;
};

// The save-game screenshot, at the game's screenshot size. Its texture is
// cleared to black when made, so a shot taken without a scene saves a
// defined picture.
class ProcScreenShotExport final : public ProcRenderTarget {
public:
    ProcScreenShotExport(const TextureEnvironment& environment, std::string name);
    [[nodiscard]] bool load() override;

    // Unless a game is loading, the current scene through its current
    // camera rendered into the target, in the game's screenshot camera mode
    // (the mode and the camera are put back after); then the target's
    // picture into `out`, through a PNG in memory. Without a scene or
    // camera the target's picture as it is. False (logged) when the shot
    // cannot be rendered or read.
    [[nodiscard]] bool generate(RenderCore& render, ImageBuffer& out, bool drawLayer);
    // The pass itself; with `drawLayer`, or without a camera, the
    // still-frame layer on top. True when the pass could not begin.
    [[nodiscard]] bool renderScreenshot(RenderCore& render, const RenderCamera* camera, bool drawLayer);

private:
    // The new texture cleared to black.
    void clearOnce();
};

// Shows a stored screenshot; without a picture it loads as nothing.
class ProcScreenShotImport final : public ProcRenderTarget {
public:
    // The texture is made from the picture through a TGA in memory,
    // uncompressed and without mip filtering.
    static constexpr uint32_t LOAD_FLAGS = LOAD_UNCOMPRESSED | LOAD_NO_MIP_FILTER;

    ProcScreenShotImport(const TextureEnvironment& environment, std::string name);
    [[nodiscard]] bool load() override;
    // The texture made again from a 3-byte copy of `picture`.
    [[nodiscard]] bool setImage(const ImageBuffer& picture);

    const ImageBuffer& image() const { return image_; }

protected:
    ImageBuffer image_;
};

} // namespace kv
