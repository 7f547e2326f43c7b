// The render targets the texture manager registers: the depth target, the
// post-processing and shadow targets, the mirror and the save-game
// screenshot targets (one drawn into, four that show stored pictures).
#pragma once

#include "core/image/ImageBuffer.h"
#include "render/texture/ProcRenderTarget.h"

#include <array>

namespace kv {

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

private:
    std::array<float, 3> planePoint_ {0.0f, 0.0f, 0.0f};
    std::array<float, 3> planeNormal_ {0.0f, 1.0f, 0.0f};
    bool planePending_ = false;
};

// The save-game screenshot, at the game's screenshot size.
class ProcScreenShotExport final : public ProcRenderTarget {
public:
    ProcScreenShotExport(const TextureEnvironment& environment, std::string name);
    [[nodiscard]] bool load() override;
};

// Shows a stored screenshot; without a picture it loads as nothing.
class ProcScreenShotImport final : public ProcRenderTarget {
public:
    ProcScreenShotImport(const TextureEnvironment& environment, std::string name);
    [[nodiscard]] bool load() override;

    const ImageBuffer& image() const { return image_; }

protected:
    ImageBuffer image_;
};

} // namespace kv
