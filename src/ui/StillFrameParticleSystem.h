// One particle effect an item carries: made outside any scene by the game
// around the layer, placed in scene units (100 virtual-screen units to one,
// y upwards) and drawn by the layer at the item's particle order. The
// operations are the effect's own; the layer never touches its flags.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/time/CurrentTime.h"

#include <string>
#include <vector>

namespace kv {

class StillFrameParticleSystem {
public:
    virtual ~StillFrameParticleSystem() = default;

    // The effect's name, lower case, as the item asked for it.
    virtual const std::string& effectName() const = 0;
    // The texture that stands for "$source$" in the effect's layers.
    virtual void setSourceTexture(const std::string& name) = 0;
    // Placed, its layers built and reset; false when it cannot be.
    virtual bool initialize(const PoseMatrix& pose) = 0;
    // Shown (logged "Show particle [%s] (%s)") and pushed to the renderer;
    // false when it could not be pushed.
    virtual bool showAndPush() = 0;
    virtual bool paused() const = 0;
    // Logged "Pause particle …" or "Play particle …" when it changes.
    virtual void setPaused(bool paused) = 0;
    // The effect's own request to be drawn as a background.
    virtual void requestBackground() = 0;
    virtual void resetLayers(const CurrentTime& time) = 0;
    virtual void clearLayers(const CurrentTime& time) = 0;
    // Shown, pushed and placed.
    virtual bool active() const = 0;
    virtual bool anyLayerEnabled() const = 0;
    // Offsets the layers emit from instead of the emitter, and the factor
    // that scales their point counts.
    virtual std::vector<Vector3>& emissionPositions() = 0;
    virtual void setEmissionFactor(float factor) = 0;
    // The frame: simulated, placed, updated; then, in its draw pass, the
    // frame and render updates and the drawing.
    virtual void simulate(const CurrentTime& time) = 0;
    virtual void setPose(const PoseMatrix& pose) = 0;
    virtual void update(const CurrentTime& time) = 0;
    virtual void frameUpdate(const CurrentTime& time) = 0;
    virtual void renderUpdate(const CurrentTime& time) = 0;
    // Whether it draws on the screen rather than in a scene's view.
    virtual bool screenSpace() const = 0;
    virtual void render() = 0;
};

} // namespace kv
