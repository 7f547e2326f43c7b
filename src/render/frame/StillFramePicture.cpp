/*
 * Keeps each drawn record as its own copy, with the rectangles of all records packed end to end in
 * one shared array. The caller clears the picture, adds records in drawing order and then marks it
 * taken. A comparison goes from the cheap checks to the dear ones: the taken flags and record
 * counts, then each entry's fields, then its rectangles.
 */
#include "render/frame/StillFramePicture.h"

#include "render/resource/texture/TextureRef.h"

namespace kv {
namespace {

bool samePose(const PoseMatrix& a, const PoseMatrix& b)
{
    return a.rotation == b.rotation && a.origin == b.origin;
}

bool sameFrame(const StillFrameItemImage& a, const StillFrameItemImage& b)
{
    return a.x == b.x && a.y == b.y && a.dx == b.dx && a.dy == b.dy && a.sx == b.sx && a.sy == b.sy
        && a.sdx == b.sdx && a.sdy == b.sdy;
}

// The key's own fields: the references, their handlers (compared apart, as
// they were when each picture was taken), the flags and the effect.
bool sameKey(const StillFrameDrawKey& a, const StillFrameDrawKey& b)
{
    return a.texture == b.texture && a.mask == b.mask && a.textureFlags == b.textureFlags
        && a.maskFlags == b.maskFlags && a.shaderMode == b.shaderMode && a.shaderParam == b.shaderParam;
}

bool sameRecord(const StillFrameDrawItem& a, const StillFrameDrawItem& b)
{
    // The frames pointer is not compared: samePicture matches the rectangles it led to by value.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.angle == b.angle
        && a.pivotX == b.pivotX && a.pivotY == b.pivotY && a.colour == b.colour && a.alpha == b.alpha
        && samePose(a.texTransform0, b.texTransform0) && samePose(a.texTransform1, b.texTransform1)
        && sameKey(a.key, b.key);
}

} // namespace

void StillFramePicture::clear()
{
    entries_.clear();
    frames_.clear();
    taken_ = false;
}

void StillFramePicture::add(int32_t layer, const StillFrameDrawItem& record)
{
    Entry entry;
    entry.layer = layer;
    entry.record = record;
    entry.record.frames = nullptr;
    // The handler is noted now because the reference may have another one by the time pictures are
    // compared.
    entry.texture = record.key.texture ? record.key.texture->currentHandler() : nullptr;
    entry.mask = record.key.mask ? record.key.mask->currentHandler() : nullptr;
    // Records with 3 and then 2 rectangles get the ranges [0, 3) and [3, 5).
    entry.firstFrame = frames_.size();
    if (record.frames) {
        frames_.insert(frames_.end(), record.frames->begin(), record.frames->end());
        entry.frameCount = record.frames->size();
    }
    entries_.push_back(entry);
}

bool StillFramePicture::sameEntry(const Entry& a, const Entry& b)
{
    return a.layer == b.layer && a.texture == b.texture && a.mask == b.mask && a.frameCount == b.frameCount
        && sameRecord(a.record, b.record);
}

bool StillFramePicture::samePicture(const StillFramePicture& other) const
{
    // Two empty pictures also differ unless both were marked taken.
    if (!taken_ || !other.taken_ || entries_.size() != other.entries_.size())
        return false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& a = entries_[i];
        const Entry& b = other.entries_[i];
        if (!sameEntry(a, b))
            return false;
        // sameEntry has matched the counts, so this bound holds for both ranges.
        for (size_t f = 0; f < a.frameCount; ++f)
            if (!sameFrame(frames_[a.firstFrame + f], other.frames_[b.firstFrame + f]))
                return false;
    }
    return true;
}

} // namespace kv
