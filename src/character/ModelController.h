// Stand-in until characters are built: a model's controller as far as the
// game core drives it. It is activated when its model becomes the main
// character and drops its pending movement when the camera mode changes.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

class ModelController {
public:
    // The controller takes the player's input from now on.
    void activate();
    // Forgets the movement it was about to make.
    void clearPendingMovement();

    // Walks the trajectory of the waypoint of that name (`mode` 1: from its
    // first point).
    void goToTrajectory(const std::string& waypoint, int32_t mode)
    {
        trajectory_ = waypoint;
        trajectoryMode_ = mode;
    }
    const std::string& trajectory() const { return trajectory_; }
    int32_t trajectoryMode() const { return trajectoryMode_; }

    int32_t activations() const { return activations_; }
    int32_t pendingMovementClears() const { return clears_; }

private:
    int32_t activations_ = 0;
    int32_t clears_ = 0;
    std::string trajectory_;
    int32_t trajectoryMode_ = 0;
};

} // namespace kv
