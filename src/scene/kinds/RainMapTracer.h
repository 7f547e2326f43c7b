// The rain map generator's working record: the scene drawn from straight
// above into a render target, segment by segment (at most 1024 x 1024
// pixels each), each segment read back into an image in memory; the map is
// then sampled from those images (heightAt).
//
// A pixel holds the height of the highest surface drawn there above the
// bottom of the rendered range (heightBase), in thousandths, as a number in
// base 255 over its red, green and blue bytes: v = R x 65025 + G x 255 + B.
// The images keep the bytes as the target holds them, blue, green, red,
// alpha, rows from the top; a pixel whose three colour bytes are 0 saw
// nothing, and the alpha byte is non-zero wherever something was drawn.
#pragma once

#include "core/image/ImageBuffer.h"
#include "core/math/Vector3.h"
#include "render/pass/target/ProcRenderTarget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

// What the tracer draws with: a render target into which one orthographic
// pass at a time draws the scene from above, read back into memory.
class RainTraceTarget {
public:
    enum class Readback {
        COPIED,       // the image holds the pass's pixels
        SKIPPED,      // the lock failed for a passing reason: the image is left as it was
        BAD_PITCH,    // the rows are laid out otherwise than the image's: nothing copied
        NO_SURFACE,   // the target has no surface to read
        LOCK_REFUSED, // the surface cannot be locked at all
        FAILED,       // the surface could not be had
    };

    virtual ~RainTraceTarget() = default;
    // The target set up and allocated; false when it cannot be had.
    [[nodiscard]] virtual bool allocate() = 0;
    // Gives the target back.
    virtual void release() = 0;
    // The target has a texture handler to draw into.
    virtual bool hasHandler() const = 0;
    // The state every model draws itself into the target with: depth test
    // less or equal, the rain-map programs, heights measured from `bottom`.
    virtual void prepare(float bottom) = 0;
    // The scene over `area` drawn into width x height pixels; false when the
    // pass failed.
    [[nodiscard]] virtual bool draw(const OrthoArea& area, int32_t width, int32_t height) = 0;
    // The target's pixels into `image` (its size, 4 bytes a pixel).
    virtual Readback read(ImageBuffer& image) = 0;
};

class RainMapTracer {
public:
    static constexpr int32_t MAX_SEGMENT_SIDE = 1024;
    // The whole image stays in memory until the map is filled: 8192 x 8192
    // pixels (256 MiB) at most.
    static constexpr int32_t MAX_TEXTURE_SIDE = 8192;
    // A height where nothing was met.
    static constexpr float NO_HIT = -1000.0f;
    static constexpr int32_t BASE = 255;

    // Without a target nothing can be rendered; the images may still be set
    // (setSegment) and sampled.
    explicit RainMapTracer(RainTraceTarget* target = nullptr);
    ~RainMapTracer();
    RainMapTracer(const RainMapTracer&) = delete;
    RainMapTracer& operator=(const RainMapTracer&) = delete;

    // The segment layout for an image of w x h pixels (powers of two, at
    // most MAX_TEXTURE_SIDE), then the target allocated. False (logged)
    // when the target cannot be had, or for a size out of range.
    [[nodiscard]] bool initialize(int32_t textureWidth, int32_t textureHeight);
    // The segment layout alone; false for a size out of range.
    [[nodiscard]] bool layout(int32_t textureWidth, int32_t textureHeight);
    // Every segment of the area (centre, size in world units; heights top
    // to bottom) rendered and read back, with the progress logged. False
    // (logged) when a segment failed; the tracer is then released.
    [[nodiscard]] bool render(float centreX, float centreZ, float sizeX, float sizeZ, float top, float bottom);
    // One segment: column u, row v, its centre and size. True for a segment
    // in which nothing was drawn (logged as empty).
    [[nodiscard]] bool renderSegment(int32_t column, int32_t row, float centreX, float centreZ, float width,
                                     float depth, float top, float bottom);
    // The target given back and the images freed.
    void release();

    // The height met at (x, z), or NO_HIT outside the image, in a segment
    // without an image, or on a pixel that saw nothing.
    float heightAt(float x, float z) const;

    // Where the image lies: its corner (lowest X and Z), its pixels per
    // world unit and the height a pixel value of 0 stands for.
    void setArea(const Vector3& areaMin, float texelsX, float texelsZ, float heightBase);
    // A segment's image (width x height of a segment, 4 bytes a pixel);
    // false for a segment outside the layout or an image of another size.
    [[nodiscard]] bool setSegment(int32_t column, int32_t row, ImageBuffer image);
    const ImageBuffer* segment(int32_t column, int32_t row) const;
    // Where rendered segments are saved as "rain%i_%i.tga" for inspection;
    // empty: not saved.
    void setInspectionFolder(std::string folder) { inspectionFolder_ = std::move(folder); }

    // The progress value shown after `done` of `total` segments when
    // `shown` was shown last: one above the floor of the exact percentage,
    // at most 100, or `shown` when that is not above it.
    static int32_t progressAfter(int32_t done, int32_t total, int32_t shown);
    // The height a pixel's blue, green and red bytes stand for above the
    // base; NO_HIT when all three are 0.
    static float decodeHeight(const uint8_t* pixel, float heightBase);

    int32_t segmentColumns() const { return segmentColumns_; }
    int32_t segmentRows() const { return segmentRows_; }
    int32_t segmentWidth() const { return segmentWidth_; }
    int32_t segmentHeight() const { return segmentHeight_; }
    int32_t textureWidth() const { return textureWidth_; }
    int32_t textureHeight() const { return textureHeight_; }
    const Vector3& areaMin() const { return areaMin_; }
    float texelsX() const { return texelsX_; }
    float texelsZ() const { return texelsZ_; }
    float heightBase() const { return heightBase_; }

private:
    std::unique_ptr<ImageBuffer>* segmentSlot(int32_t column, int32_t row);
    void saveForInspection(int32_t column, int32_t row, ImageBuffer& image) const;

    RainTraceTarget* target_;
    std::vector<std::unique_ptr<ImageBuffer>> segments_;
    int32_t segmentColumns_ = 0;
    int32_t segmentRows_ = 0;
    int32_t segmentWidth_ = 0;
    int32_t segmentHeight_ = 0;
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    Vector3 areaMin_;
    float texelsX_ = 0.0f;
    float texelsZ_ = 0.0f;
    float heightBase_ = 0.0f;
    std::string inspectionFolder_;
};

} // namespace kv
