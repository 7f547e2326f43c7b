// A scene for controllers made of tables: named waypoints (with optional
// trajectories), models by link with their poses, grid nodes by a predicate,
// and the script events posted, as text.
#pragma once

#include "character/ControllerHost.h"
#include "core/script/ScriptEvent.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv::test {

// Tests fill the public tables and switches directly. The lookups return false when nothing is
// found and then leave the caller's pose or waypoint as it was.
class FakeControllerHost final : public ControllerHost {
public:
    bool hasScene() const override { return scene; }
    // The position is ignored: names are unique in the table, so there is no nearer one to choose.
    bool nearestWaypoint(const std::string& name, const Vector3&, PoseMatrix& pose) override
    {
        return findWaypoint(name, pose);
    }
    bool findWaypoint(const std::string& name, PoseMatrix& pose) override
    {
        const auto found = waypoints.find(name);
        // With the scene switched off no waypoint is found, even if it is in the table.
        if (!scene || found == waypoints.end())
            return false;
        pose = found->second.pose;
        return true;
    }
    bool findTrajectoryWaypoint(const std::string& name, ControllerWaypoint& waypoint) override
    {
        const auto found = waypoints.find(name);
        if (!scene || found == waypoints.end())
            return false;
        // Handed over as it is, with or without a trajectory; the caller has to look at
        // carriesTrajectory.
        waypoint = found->second;
        return true;
    }
    uint32_t findModel(const std::string& name) override
    {
        // The map is ordered by link, so of two models with the same name the lower link wins. 0
        // means not found and must not be used as a link.
        for (const auto& [link, model] : models)
            if (model.name == name)
                return link;
        return 0;
    }
    bool objectPose(uint32_t link, PoseMatrix& pose) override
    {
        const auto found = models.find(link);
        if (found == models.end())
            return false;
        pose = found->second.pose;
        return true;
    }
    bool pathGridReady() override { return gridReady; }
    bool findGridNode(Vector3& position) override
    {
        // Counted before the predicate is asked, so queries show even when none is set and the
        // answer is false.
        ++gridQueries;
        return onGrid ? onGrid(position) : false;
    }
    void postEvent(const std::string& handler, ScriptEvent& event) override
    {
        // Handler "done" with arguments a and b becomes "done(a, b)". The arguments are copied
        // into the text before the event is released.
        std::string line = handler + "(";
        for (int32_t i = 0; i < event.argCount(); ++i)
            line += (i ? ", " : "") + std::string(event.arg(i));
        events.push_back(line + ")");
        event.release();
    }
    void logCallSite() override { ++callSites; }

    // A waypoint at a position, without trajectory.
    void addWaypoint(const std::string& name, const Vector3& at)
    {
        ControllerWaypoint waypoint;
        waypoint.pose = PoseMatrix::translation(at);
        // A waypoint of the same name is replaced.
        waypoints[name] = waypoint;
    }

    struct FakeModel {
        std::string name;
        PoseMatrix pose;
    };

    bool scene = true;
    bool gridReady = true;
    // Takes the position by reference, so a test may also move it onto a node.
    std::function<bool(Vector3&)> onGrid;
    int32_t gridQueries = 0;
    int32_t callSites = 0;
    std::map<std::string, ControllerWaypoint> waypoints;
    std::map<uint32_t, FakeModel> models;
    std::vector<std::string> events;
};

} // namespace kv::test
