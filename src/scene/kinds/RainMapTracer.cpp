/*
 * Draws a rectangle of the scene into a RainTraceTarget one segment at a time, keeps each
 * segment's pixels in segments_ and answers height queries from them. layout or initialize has to
 * come first, since they size the segment table that the other methods index. render then fills
 * the slots through renderSegment, while setSegment can fill them without a target. render records
 * only the area's corner, so setArea must supply the texel scale and the height base before
 * heightAt gives meaningful heights.
 */
#include "scene/kinds/RainMapTracer.h"

#include "core/file/FilePath.h"
#include "core/image/ImageFile.h"
#include "core/log/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kv {
namespace {

constexpr int32_t TRACE_PIXEL_BYTES = 4;
constexpr int32_t TRACE_ALPHA = 3;
constexpr float TRACE_THOUSANDTH = 0.001f;
constexpr int32_t TRACE_SAVE_QUALITY = 100;

// A power of two has a single bit set, so clearing its lowest bit leaves 0: 1024 & 1023 is 0,
// while 1000 & 999 is 992. The first test rejects 0, which the bit test alone would accept.
bool tracePowerOfTwo(int32_t side)
{
    return side > 0 && (side & (side - 1)) == 0;
}

// Looks at alpha, not colour, because a surface exactly at the bottom has colour 0 and was still
// drawn. Stops at the first drawn pixel.
bool traceImageEmpty(const ImageBuffer& image)
{
    const uint8_t* pixels = image.pixels();
    const int64_t count = int64_t {image.width()} * image.height();
    for (int64_t p = 0; p < count; ++p)
        if (pixels[p * TRACE_PIXEL_BYTES + TRACE_ALPHA] != 0)
            return false;
    return true;
}

} // namespace

RainMapTracer::RainMapTracer(RainTraceTarget* target) : target_(target) {}

// The target is called once more here, so it must outlive the tracer.
RainMapTracer::~RainMapTracer()
{
    release();
}

bool RainMapTracer::layout(int32_t width, int32_t height)
{
    // Checked before any member changes, so a refused size leaves the earlier layout and its
    // images in place.
    if (!tracePowerOfTwo(width) || !tracePowerOfTwo(height) || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE)
        return false;
    textureWidth_ = width;
    textureHeight_ = height;
    // Both sides are powers of two, so the divisions below leave no remainder: 4096 x 512 becomes
    // 4 columns and 1 row of 1024 x 512 segments.
    segmentWidth_ = std::min(width, MAX_SEGMENT_SIDE);
    segmentHeight_ = std::min(height, MAX_SEGMENT_SIDE);
    segmentColumns_ = width / segmentWidth_;
    segmentRows_ = height / segmentHeight_;
    // resize alone would keep images from an earlier layout in the slots that survive; clearing
    // first leaves each slot null.
    segments_.clear();
    segments_.resize(static_cast<size_t>(segmentColumns_) * static_cast<size_t>(segmentRows_));
    return true;
}

bool RainMapTracer::initialize(int32_t width, int32_t height)
{
    if (!layout(width, height))
        return logger().error("Can't initialize rain trace render map: %ix%i pixels (powers of two up to %i)",
                              width, height, MAX_TEXTURE_SIDE);
    // Whatever the target held from an earlier run is given back before it is allocated again.
    if (target_)
        target_->release();
    if (!target_ || !target_->allocate())
        return logger().error("Can't initialize rain trace render map");
    return true;
}

void RainMapTracer::release()
{
    segments_.clear();
    if (target_)
        target_->release();
}

// With 3 segments and 0 shown, the first gives 33.3 and shows 34, the second 66.7 and shows 67,
// and the third would give 101 and is held at 100. A total of 0 or less returns early and so
// avoids the division.
int32_t RainMapTracer::progressAfter(int32_t done, int32_t total, int32_t shown)
{
    if (total <= 0)
        return shown;
    const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total);
    if (percent <= static_cast<double>(shown))
        return shown;
    return std::min(static_cast<int32_t>(std::floor(percent)) + 1, 100);
}

bool RainMapTracer::render(float centreX, float centreZ, float sizeX, float sizeZ, float top, float bottom)
{
    // The centre is turned into the lowest corner, from which the segment centres are counted:
    // centre 0 and size 200 give -100, and with 4 columns of 50 the first segment is centred at
    // -75.
    areaMin_ = Vector3 {centreX - sizeX / 2.0f, 0.0f, centreZ - sizeZ / 2.0f};
    logger().info("Prepare rain map render tracer (%ix%i)...", segmentColumns_, segmentRows_);
    const int32_t total = segmentColumns_ * segmentRows_;
    const float width = sizeX / static_cast<float>(segmentColumns_);
    const float depth = sizeZ / static_cast<float>(segmentRows_);
    int32_t done = 0;
    int32_t shown = 0;
    for (int32_t u = 0; u < segmentColumns_; ++u) {
        for (int32_t v = 0; v < segmentRows_; ++v) {
            if (!renderSegment(u, v, areaMin_.x + width * (static_cast<float>(u) + 0.5f),
                               areaMin_.z + depth * (static_cast<float>(v) + 0.5f), width, depth, top, bottom)) {
                // One failed segment discards the ones already read back, so a partly filled map
                // is never left to be sampled.
                release();
                return logger().error("Can't render rain segment [%i:%i]", u, v);
            }
            const int32_t next = progressAfter(++done, total, shown);
            if (next != shown) {
                shown = next;
                logger().info("rain map progress = %i%%", shown);
            }
        }
    }
    logger().info("Rain map render tracer is DONE");
    return true;
}

// Draws one segment, reads it back into its slot and reports failure only when the pass or the
// surface itself fails. A second call for the same segment reuses the image already there.
bool RainMapTracer::renderSegment(int32_t u, int32_t v, float centreX, float centreZ, float width, float depth,
                                  float top, float bottom)
{
    (void)top; // the pass draws everything above the bottom
    std::unique_ptr<ImageBuffer>* slot = segmentSlot(u, v);
    if (!target_ || !target_->hasHandler())
        return logger().error("Empty rain map texture handler");
    if (!slot)
        return false;
    const OrthoArea area {centreX, centreZ, width, depth, bottom};
    if (!target_->draw(area, segmentWidth_, segmentHeight_))
        return logger().error("Can't generate rain map [%i:%i]", u, v);
    if (!*slot) {
        auto image = std::make_unique<ImageBuffer>();
        if (!image->allocate(segmentWidth_, segmentHeight_, true))
            return false;
        // A skipped or badly pitched readback leaves the image untouched, so a new one has to
        // start at zero: its pixels then decode to NO_HIT instead of random heights.
        std::memset(image->pixels(), 0, static_cast<size_t>(image->pixelBytes()));
        *slot = std::move(image);
    }
    switch (target_->read(**slot)) {
    case RainTraceTarget::Readback::COPIED:
    case RainTraceTarget::Readback::SKIPPED:
        break;
    // Logged but not counted as a failure, so render goes on with the remaining segments.
    case RainTraceTarget::Readback::BAD_PITCH:
        logger().error("Rain map render tracer: Invalid pitch in image");
        break;
    case RainTraceTarget::Readback::NO_SURFACE:
        return logger().error("Can't get rain map surface");
    case RainTraceTarget::Readback::LOCK_REFUSED:
        // Without an image the slot makes heightAt answer NO_HIT for this segment, instead of
        // heights from an earlier pass.
        slot->reset();
        return logger().error("Can't lock render surface");
    case RainTraceTarget::Readback::FAILED:
        return false;
    }
    if (traceImageEmpty(**slot)) {
        logger().warning("Rain map segment [%i_%i] is empty", u, v);
        return true;
    }
    saveForInspection(u, v, **slot);
    return true;
}

void RainMapTracer::saveForInspection(int32_t u, int32_t v, ImageBuffer& image) const
{
    if (inspectionFolder_.empty())
        return;
    // Fits the longest possible name: 9 fixed characters, two numbers of up to 11 characters each
    // and the terminator make 32.
    char file[32];
    std::snprintf(file, sizeof file, "rain%i_%i.tga", u, v);
    // Only for looking at: a picture that cannot be written changes nothing.
    if (createPathDirectories(inspectionFolder_))
        (void)saveImageFile(image, inspectionFolder_ + "/" + file, IMAGE_FORMAT_TGA, TRACE_SAVE_QUALITY);
}

// Bytes b = 10, g = 2, r = 1 give 65025 + 510 + 10 = 65545, so 65.545 above the base. The largest
// value, 16,646,655, is below 2^24 and therefore converts to float exactly.
float RainMapTracer::decodeHeight(const uint8_t* pixel, float heightBase)
{
    const int32_t b = pixel[0];
    const int32_t g = pixel[1];
    const int32_t r = pixel[2];
    if (r == 0 && g == 0 && b == 0)
        return NO_HIT;
    const int32_t value = r * BASE * BASE + g * BASE + b;
    return static_cast<float>(value) * TRACE_THOUSANDTH + heightBase;
}

float RainMapTracer::heightAt(float x, float z) const
{
    const float fx = (x - areaMin_.x) * texelsX_;
    const float fz = (z - areaMin_.z) * texelsZ_;
    // Compared before the conversion: a point far off (or NaN) must not
    // overflow the integer it becomes.
    if (!(fx > -1.0f && fz > -1.0f && fx < static_cast<float>(textureWidth_) && fz < static_cast<float>(textureHeight_)))
        return NO_HIT;
    // The conversion drops the fraction towards zero, so a point less than one texel before the
    // low edge, such as fx = -0.4, still samples texel 0.
    const auto tx = static_cast<int32_t>(fx);
    const auto tz = static_cast<int32_t>(fz);
    if (tx < 0 || tz < 0 || tx >= textureWidth_ || tz >= textureHeight_)
        return NO_HIT;
    // With segments 1024 wide, texel 1500 lies in column 1 at pixel 476.
    const int32_t column = tx / segmentWidth_;
    const int32_t row = tz / segmentHeight_;
    const ImageBuffer* image = segment(column, row);
    if (!image)
        return NO_HIT;
    const int32_t px = tx - column * segmentWidth_;
    const int32_t pz = tz - row * segmentHeight_;
    return decodeHeight(image->row(pz) + static_cast<size_t>(px) * TRACE_PIXEL_BYTES, heightBase_);
}

void RainMapTracer::setArea(const Vector3& areaMin, float texelsX, float texelsZ, float heightBase)
{
    areaMin_ = areaMin;
    texelsX_ = texelsX;
    texelsZ_ = texelsZ;
    heightBase_ = heightBase;
}

// Slots are stored row after row: with 4 columns, column 1 of row 2 is slot 9. segment uses the
// same formula, and the two must stay in step.
std::unique_ptr<ImageBuffer>* RainMapTracer::segmentSlot(int32_t column, int32_t row)
{
    if (column < 0 || row < 0 || column >= segmentColumns_ || row >= segmentRows_)
        return nullptr;
    return &segments_[static_cast<size_t>(column + row * segmentColumns_)];
}

// Takes over the image and replaces one already in the slot. heightAt indexes rows and pixels
// without checking the image's size, so the size and format tests here are what keep its reads in
// range.
bool RainMapTracer::setSegment(int32_t column, int32_t row, ImageBuffer image)
{
    std::unique_ptr<ImageBuffer>* slot = segmentSlot(column, row);
    if (!slot || image.width() != segmentWidth_ || image.height() != segmentHeight_ ||
        image.bytesPerPixel() != TRACE_PIXEL_BYTES || image.isPacked() || !image.hasPixels())
        return false;
    *slot = std::make_unique<ImageBuffer>(std::move(image));
    return true;
}

// Null both for a position outside the layout and for a slot that has no image yet.
const ImageBuffer* RainMapTracer::segment(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= segmentColumns_ || row >= segmentRows_)
        return nullptr;
    return segments_[static_cast<size_t>(column + row * segmentColumns_)].get();
}

} // namespace kv
