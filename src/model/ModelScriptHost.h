// What the script class "Object" asks of the game beyond the model itself:
// the waypoints a model is teleported to and the automatic camera of the
// current scene's current camera. The scene side implements it (src/model
// does not know the scene); without one, teleports find no waypoint and no
// model is in a camera area.
#pragma once

#include <string>

namespace kv {

struct PoseMatrix;

class ModelScriptHost {
public:
    // The pose of the current scene's waypoint `name`; null when there is no
    // such waypoint (or no scene).
    virtual const PoseMatrix* waypointPose(const std::string& name) = 0;
    // Runs the automatic camera of the current scene's current camera once,
    // with `target` as the pose it starts from and the present clocks (the
    // pose it makes is dropped), and answers its in-area flag; false when
    // there is no current camera.
    virtual bool autoCameraInArea(const PoseMatrix& target) = 0;

protected:
    ~ModelScriptHost() = default;
};

} // namespace kv
