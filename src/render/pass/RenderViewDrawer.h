// What a scene's camera draws with when a pass outside the frame's own view
// (the mirror, the save-game screenshot) asks it for a picture: the camera
// decides what is drawn (through which camera, as which kind), the drawer
// how. The renderer's drawer draws the pass's view again through the camera
// handed in.
#pragma once

#include "render/pass/FrameView.h"

#include <cstdint>

namespace kv {

class CurrentTime;
class PassContext;

class RenderViewDrawer {
public:
    // The game camera mode the pass draws by.
    virtual int32_t cameraMode() const = 0;
    // Before a draw: the shader core forgets its state and the scene runs
    // its render update at `time`.
    virtual void beginView(const CurrentTime& time) = 0;
    // The scene through `camera` as kind `kind` (the 2D kind draws no draw
    // lists and only clears the shaders); what the primitive batch holds is
    // drawn before it returns.
    virtual void drawView(const RenderCamera& camera, int32_t kind) = 0;

protected:
    ~RenderViewDrawer() = default;
};

// The renderer's drawer for one pass.
class PassViewDrawer final : public RenderViewDrawer {
public:
    // `pass` is the view the pass set up: its kind of pass, scene, game
    // camera mode and clocks.
    PassViewDrawer(PassContext& render, const FrameView& pass) : render_(render), pass_(pass) {}

    int32_t cameraMode() const override { return pass_.cameraMode; }
    void beginView(const CurrentTime& time) override;
    void drawView(const RenderCamera& camera, int32_t kind) override;

private:
    PassContext& render_;
    FrameView pass_;
};

} // namespace kv
