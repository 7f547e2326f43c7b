// The 2D picture a frame draws: the records of both layers in the order the
// batch draws them, each copied with its frame rectangles (not the pointer
// to its item's glyphs) and the texture handlers its key samples as they
// were when it was taken. Two pictures compare field by field, so that a
// frame whose gathering equals the last drawn one need not be drawn again.
#pragma once

#include "render/pass/batch/StillFrameDrawItem.h"

#include <cstdint>
#include <vector>

namespace kv {

class DXTextureHandler;

class StillFramePicture {
public:
    // No records: compares unequal to any picture taken since.
    void clear();
    // The next record drawn in `layer`, after every record added before.
    void add(int32_t layer, const StillFrameDrawItem& record);
    size_t recordCount() const { return entries_.size(); }
    // Whether both draw the same records in the same order.
    bool samePicture(const StillFramePicture& other) const;
    // Whether this picture was taken since the last clear.
    bool taken() const { return taken_; }
    void markTaken() { taken_ = true; }

private:
    struct Entry {
        int32_t layer = 0;
        // The record with its frames pointer cleared: the rectangles are
        // frames_[firstFrame, firstFrame + frameCount).
        StillFrameDrawItem record;
        const DXTextureHandler* texture = nullptr;
        const DXTextureHandler* mask = nullptr;
        size_t firstFrame = 0;
        size_t frameCount = 0;
    };

    static bool sameEntry(const Entry& a, const Entry& b);

    std::vector<Entry> entries_;
    std::vector<StillFrameItemImage> frames_;
    bool taken_ = false;
};

} // namespace kv
