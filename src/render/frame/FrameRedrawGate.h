// Whether a frame that draws no scene must be drawn again. The 2D layer
// gathers its picture before the scene would begin; when it equals the
// picture last drawn, nothing it samples has been written since (the
// content stamp), the clear colour is the same, nothing waits in the batch
// and nothing asked for a redraw, the screen already shows that picture
// and the frame is neither drawn nor presented. Drawing the same picture
// again is the whole cost of an idle 2D screen on a software rasterizer.
//
// As a safety net against a change the comparison cannot see, the picture
// is drawn at least once every SAFETY_REDRAW_SECONDS of the real clock: a
// missed change costs at most that long on screen, never a stale screen.
#pragma once

#include "render/frame/StillFramePicture.h"

#include <cstdint>

namespace kv {

class FrameRedrawGate {
public:
    static constexpr double SAFETY_REDRAW_SECONDS = 1.0;

    // What besides the picture decides a frame's look.
    struct FrameFacts {
        // The real clock's time, in seconds.
        double now = 0.0;
        uint64_t contentStamp = 0;
        uint32_t clearColour = 0;
        // Vertices queued in the batch outside the layer's records.
        bool batchPending = false;
    };

    // Where the layer gathers this frame's picture.
    StillFramePicture& gathered() { return gathered_; }
    // Whether the gathered picture is the one on screen, so the frame may
    // be left undrawn.
    bool unchanged(const FrameFacts& facts) const;
    // The gathered picture has been drawn; `facts` as they stand after the
    // draw (its own writes into textures are part of the picture).
    void drawn(const FrameFacts& facts);
    // The screen may no longer show the last picture drawn: a scene was
    // drawn, a frame failed, something else presented, the device objects
    // were made again. The next frame draws.
    void forget();
    // A frame was drawn without a picture the gate can vouch for (a
    // scene, a layer that draws at once): it is no picture to compare
    // with, and it answered any redraw asked for.
    void drawnUnvouched();
    // Something outside the frame spoiled or asks for the picture (the
    // window exposed, a still picture, a screenshot): the next frame draws.
    void requestRedraw() { redrawRequested_ = true; }
    bool redrawRequested() const { return redrawRequested_; }

private:
    StillFramePicture gathered_;
    StillFramePicture shown_;
    FrameFacts shownFacts_;
    bool redrawRequested_ = false;
};

} // namespace kv
