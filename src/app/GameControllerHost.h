// The current scene and the scripts as the controllers see them.
#pragma once

#include "character/ControllerHost.h"

namespace kv {

class GameCommands;
class ScriptEngine;

class GameControllerHost final : public ControllerHost {
public:
    GameControllerHost(GameCommands& commands, ScriptEngine& scripts) : commands_(commands), scripts_(scripts) {}

    bool hasScene() const override;
    bool nearestWaypoint(const std::string& name, const Vector3& from, PoseMatrix& pose) override;
    bool findWaypoint(const std::string& name, PoseMatrix& pose) override;
    bool findTrajectoryWaypoint(const std::string& name, ControllerWaypoint& waypoint) override;
    uint32_t findModel(const std::string& name) override;
    bool objectPose(uint32_t link, PoseMatrix& pose) override;
    bool pathGridReady() override;
    bool findGridNode(Vector3& position) override;
    void postEvent(const std::string& handler, ScriptEvent& event) override;
    void logCallSite() override;
    // The current scene's path objects (GameControllerPathObjects.cpp).
    uint32_t createPathObject(const std::string& name) override;
    PathObject* pathObject(uint32_t link) override;
    bool deletePathObject(uint32_t link) override;
    // A boat is steered directly as a character is, but only through the
    // first-person rig's route, and it heads where that rig looks.
    bool directlyControlled(const Model& model) override;
    bool cameraHeading(const CurrentTime& time, Vector3& heading) override;
    void carryCamera(const Model& model, const PoseMatrix& from, const PoseMatrix& to,
        const CurrentTime& time) override;

private:
    GameCommands& commands_;
    ScriptEngine& scripts_;
};

} // namespace kv
