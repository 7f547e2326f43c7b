// What a controller asks of the game: the current scene's waypoints, models
// and path grid, the script events it posts, and the script call site for its
// messages. The game core implements it; tests give their own.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;
class Model;
class PathObject;
class ScriptEvent;

// A waypoint as a trajectory target sees it.
struct ControllerWaypoint {
    PoseMatrix pose;
    // Whether the waypoint is of the kind that can carry a trajectory.
    bool carriesTrajectory = false;
    // Its trajectory's points, in order (empty: none).
    std::vector<Vector3> points;
};

class ControllerHost {
public:
    // Whether a scene is current.
    virtual bool hasScene() const = 0;
    // The dynamic waypoint of that name, else the static one nearest to
    // `from`; false without either (or without a scene).
    virtual bool nearestWaypoint(const std::string& name, const Vector3& from, PoseMatrix& pose) = 0;
    // The current scene's waypoint of that name; false without.
    virtual bool findWaypoint(const std::string& name, PoseMatrix& pose) = 0;
    // The waypoint of that name with its trajectory; false without.
    virtual bool findTrajectoryWaypoint(const std::string& name, ControllerWaypoint& waypoint) = 0;
    // The link of the current scene's model of that name; 0 without.
    virtual uint32_t findModel(const std::string& name) = 0;
    // The world pose of the object behind a link; false when it is gone.
    virtual bool objectPose(uint32_t link, PoseMatrix& pose) = 0;
    // Whether the scene's path grid is loaded (on demand) and of the kind
    // targets can walk.
    virtual bool pathGridReady() = 0;
    // Whether the position lies on a node of the scene's path grid; the
    // position may be moved onto the node.
    virtual bool findGridNode(Vector3& position) = 0;
    // Posts a script event under a handler name (which becomes its name).
    virtual void postEvent(const std::string& handler, ScriptEvent& event) = 0;
    // Logs the script engine's call-site record.
    virtual void logCallSite() = 0;

    // Path objects of the current scene. A new one named `name` (its link;
    // 0 when the scene cannot make it), the object behind a link (null when
    // it is gone), and its removal from the scene. Without a scene none is
    // made.
    virtual uint32_t createPathObject(const std::string& name)
    {
        (void)name;
        return 0;
    }
    virtual PathObject* pathObject(uint32_t link)
    {
        (void)link;
        return nullptr;
    }
    virtual bool deletePathObject(uint32_t link)
    {
        (void)link;
        return false;
    }

    // Whether the player steers `model` directly now: it is the scene's main
    // character, no saved game is being read, and the current camera's mode
    // routes the walking buttons to it. False by default.
    virtual bool directlyControlled(const Model& model)
    {
        (void)model;
        return false;
    }
    // The heading the player's camera faces at `time` (the first character
    // camera rig's view direction, horizontal and normalised); false without
    // one.
    virtual bool cameraHeading(const CurrentTime& time, Vector3& heading)
    {
        (void)time;
        (void)heading;
        return false;
    }

    // The model moved from `from` to `to`: when it is the current scene's
    // main character, the scene's current camera moves with it so that it
    // keeps its pose about the model. Nothing by default.
    virtual void carryCamera(const Model& model, const PoseMatrix& from, const PoseMatrix& to, const CurrentTime& time)
    {
        (void)model;
        (void)from;
        (void)to;
        (void)time;
    }

protected:
    ~ControllerHost() = default;
};

} // namespace kv
