// The render targets the texture manager registers: the depth target, the
// post-processing and shadow targets, the mirror and the save-game
// screenshot targets (one drawn into, four that show stored pictures).
#pragma once

#include "core/image/ImageBuffer.h"
#include "render/pass/target/ProcRenderTarget.h"

#include <array>

namespace kv {

class TextureManager;

struct FrameView;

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
    // The programs of the full-screen passes.
    static constexpr int32_t VERTEX_PROGRAM_PLAIN = 6;
    static constexpr int32_t PIXEL_PROGRAM_BLUR = 5;
    static constexpr int32_t PIXEL_PROGRAM_BLUR_SMALL = 6;
    static constexpr int32_t PIXEL_PROGRAM_BRIGHT = 8;
    static constexpr int32_t PIXEL_PROGRAM_DEPTH_OF_FIELD = 10;
    static constexpr int32_t PIXEL_PROGRAM_DEPTH_OF_FIELD_DEBUG = 11;

    ProcHDR(const TextureEnvironment& environment, std::string name);
    [[nodiscard]] bool load() override;

    // The game's view of the back buffer copied into the target (stretched
    // when the view is not the target's size). False without a texture or
    // device, or when the copy fails; the target is marked as having alpha
    // in every case.
    [[nodiscard]] bool captureBackBuffer(PassContext& render);
    // One direction of a separable blur of `source` into the target. A
    // negative shift divides the offsets by 2^-shift. False without a
    // texture, or (logged) without an allocated source; true when the pass
    // cannot begin.
    [[nodiscard]] bool renderBlur(PassContext& render, int32_t shift, TextureRef& source, float offsetX,
        float offsetY, float coefficient, int32_t pixelProgram);
    // The bloom's bright pass: threshold, offset and power from `bloom`.
    [[nodiscard]] bool renderBright(PassContext& render, TextureRef& source, const std::array<float, 3>& bloom);
    // The depth of field from the sharp `full` source and its `blurred` copy.
    [[nodiscard]] bool renderDepthOfField(PassContext& render, TextureRef& full, TextureRef& blurred);

protected:
    ProcHDR(const TextureEnvironment& environment, std::string name, bool withDepth);

private:
    // The shared frame of a full-screen pass: begun, drawn with the plain
    // vertex program and `pixelProgram` after `constants` set the pass's own
    // values, ended. True when the pass cannot begin.
    template <typename Constants>
    bool runPass(PassContext& render, int32_t pixelProgram, const Constants& constants);
    // "Can't generate [%s] procedure texture: %ssource not allocated".
    bool sourceAllocated(const TextureRef& source, const char* which) const;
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

    // The mirror pass, once a plane was set since the last one: the scene
    // moves its camera below the plane, draws through it what lies above
    // the water (in Stillframe nothing: the target is only cleared) and
    // puts it back. A frame without a plane keeps the last reflection.
    // False without a texture.
    [[nodiscard]] bool render(PassContext& render, const FrameView& frame);

private:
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

    // The scene drawn into the target through its camera as the view's
    // kind; with `drawLayer`, or without a camera, the still-frame layer on
    // top. True when the pass could not
    // begin; false (logged) without a texture.
    [[nodiscard]] bool renderScreenshot(PassContext& render, const FrameView& view, bool drawLayer);
    // The target's picture into `out`, through a PNG in memory; false
    // (logged) when it cannot be read.
    [[nodiscard]] bool readPicture(ImageBuffer& out);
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

// The rain map generator's target: the scene drawn from above, one segment
// at a time, with a depth buffer so that the highest surface stays, on a
// cleared (transparent black) background; read back after each pass. Its
// size is the segment's.
class ProcRainMap final : public ProcRenderTarget {
public:
    explicit ProcRainMap(const TextureEnvironment& environment);
    [[nodiscard]] bool load() override;
    // The size of the next pass; a texture of another size is dropped (the
    // pass makes it again).
    void setSegmentSize(int32_t width, int32_t height);
};

// The render targets as texture handlers of `textures`, each unless its
// name is taken: the save screenshot's, the four save slots', the depth,
// the post-processing chain's, the shadow maps', the mirror's, the picture
// blend's still picture and the rain map generator's.
void registerRenderTargets(TextureManager& textures);

} // namespace kv
