// Stand-in until particle effects are built: a particle effect placed in a
// scene, as the game core's object commands reach it: moved to a waypoint,
// shown and hidden, started again and paused. Its saved body is its
// placement.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObject.h"

namespace kv {

class Particle final : public GameObject {
public:
    Particle(std::string name, std::string data, const PoseMatrix& pose, int32_t sceneLink)
        : GameObject(std::move(name)), data_(std::move(data)), pose_(pose), sceneLink_(sceneLink),
          instanceName_(GameObject::name())
    {
    }

    // The name the scene finds it by; the repository keeps the one it was
    // made with.
    const std::string& name() const override { return instanceName_; }
    const std::string& dataName() const { return data_; }
    // Takes `name` (at most 127 characters) unless `holder`, the effect of
    // that name in its scene, is another one: "Particle with name [%s]
    // already exist in this scene", false.
    bool rename(const std::string& name, const Particle* holder);
    void setScale(const Vector3& scale) { scale_ = scale; }
    const Vector3& scale() const { return scale_; }
    void setPose(const PoseMatrix& pose) { pose_ = pose; }
    // Leaves its scene's drawing.
    void pop() { pushed = false; }
    // Shown, pushed and placed.
    bool active() const { return visible_ && pushed && placed; }
    // Its place is known (it follows nothing, or what it follows is placed).
    bool placed = true;
    // Flag bit 30, which a waypoint's pose clears when it keeps the effect.
    static constexpr uint32_t FLAG_BIT30 = 0x40000000u;
    uint32_t flags = 0;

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
    std::string instanceName_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    bool visible_ = true;
    bool paused_ = false;
    int32_t resets_ = 0;
};

} // namespace kv
