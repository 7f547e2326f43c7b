// The character controller until characters get their full walk: it plays
// the model's animation rules for what the model does (standing, walking)
// and walks the model straight to a waypoint. Walking turns the model to
// face the waypoint and sets the movement to walk; the walk animation's own
// root motion carries the model there. Near the waypoint (or told to stay)
// it sets the movement back to idle. It finds no path around obstacles.
#pragma once

#include "core/math/Vector3.h"
#include "model/ModelControllerSlot.h"
#include "model/anim/AnimControl.h"

#include <functional>
#include <string>

namespace kv {

struct PoseMatrix;

class Character : public ModelControllerSlot {
public:
    // The pose of the current scene's waypoint of that name; null without.
    using WaypointLookup = std::function<const PoseMatrix*(const std::string&)>;
    // A walk ends this close (on the ground plane) to its waypoint.
    static constexpr float ARRIVAL_DISTANCE = 0.5f;

    // Selects the rules map named by the model's resource and enables the
    // control: the model stands idle until told to walk.
    Character(Model& model, WaypointLookup waypoints);

    // Turns towards the waypoint while walking, ends the walk when there,
    // and plays the rules for the movement.
    void update() override;
    bool isMoving() const override { return walking_; }
    bool stay() override;
    // False, logged, for a waypoint the scene does not have.
    bool go2waypoint(const std::string& waypoint) override;
    void setRulesKey(std::string key) override;
    // "stance", "movement", "direction", "action" or "look" in any case:
    // the name of the current value ("unknown" outside its table).
    std::string getState(const std::string& attribute) const override;

    // The record: the walk (flag, target point) and the animation control.
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;

    const AnimControl& animControl() const { return control_; }

private:
    // Sets the movement and, with it, the direction it walks in.
    void move(int32_t movement);
    // Faces the model's front (its third axis) to the target on the ground
    // plane; the distance left to it.
    float faceTarget();

    AnimControl control_;
    WaypointLookup waypoints_;
    bool walking_ = false;
    Vector3 target_;
};

} // namespace kv
