// Stand-in until particle effects are built: a particle effect placed in a
// scene, as the game core's object commands reach it: moved to a waypoint,
// shown and hidden, started again and paused. Its saved body is its
// placement.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/object/GameObject.h"

namespace kv {

class Particle final : public GameObject {
public:
    Particle(std::string name, std::string data, const PoseMatrix& pose, int32_t sceneLink)
        : GameObject(std::move(name)), data_(std::move(data)), pose_(pose), sceneLink_(sceneLink)
    {
    }

    int32_t type() const override { return OBJECT_PARTICLE; }
    int32_t sceneIndex() const override { return sceneLink_; }
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;

    // `offset` along the waypoint's forward axis; a missing waypoint logs
    // "Required waypoint with name [%s] to execute TELEPORT for particle
    // object [%s]".
    bool teleport(const std::string& waypoint, const PoseMatrix* pose, float offset);
    // Logs "%s particle [%s] (%s)" ("Show" or "Hide", the name, the data).
    bool setVisible(bool visible);
    // The effect starts again from its first emission.
    void reset();
    bool setPaused(bool paused);

    const PoseMatrix& pose() const { return pose_; }
    bool visible() const { return visible_; }
    bool paused() const { return paused_; }
    int32_t resets() const { return resets_; }
    // Deleted once its effect has played out.
    bool releaseWhenDone = false;
    // The effect has played out: the scene's next update deletes it.
    bool finished = false;
    // Registered with its scene for drawing.
    bool pushed = false;

private:
    std::string data_;
    PoseMatrix pose_;
    int32_t sceneLink_;
    bool visible_ = true;
    bool paused_ = false;
    int32_t resets_ = 0;
};

} // namespace kv
