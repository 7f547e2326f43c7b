// A boat on open water: a model on a 40 by 40 path grid of cells of size 1,
// a controller host that knows a few waypoints, makes the boat's path
// object on that grid and records the script events, and the clocks of a
// fixed step. A boat may be given a body (a physics model flagged as a
// controller's) so that its turns and swims keep the controller; the tests
// move the model themselves.
#pragma once

#include "PathObjectGame.h"

#include "character/BoatControl.h"
#include "character/BoatSettings.h"
#include "character/ControllerHost.h"
#include "character/NavigationSettings.h"
#include "character/PathObject.h"
#include "character/PhysicsModel.h"
#include "core/log/Logger.h"
#include "core/script/ScriptEvent.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kv::test {

// A placement at (x, 0, z) whose first axis (the facing) is turned by
// `degrees` from +x toward +z.
inline PoseMatrix boatPose(float x, float z, float degrees = 0.0f)
{
    const float radians = degrees * 0.017453292f;
    PoseMatrix pose;
    pose.rotation.row[0] = {std::cos(radians), 0.0f, std::sin(radians)};
    pose.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    pose.rotation.row[2] = cross(pose.rotation.row[0], pose.rotation.row[1]);
    pose.origin = {x, 0.0f, z};
    return pose;
}

class BoatHost final : public ControllerHost {
public:
    bool hasScene() const override { return true; }
    bool nearestWaypoint(const std::string& name, const Vector3&, PoseMatrix& pose) override
    {
        return findWaypoint(name, pose);
    }
    bool findWaypoint(const std::string& name, PoseMatrix& pose) override
    {
        const auto found = waypoints.find(name);
        if (found == waypoints.end())
            return false;
        pose = found->second;
        return true;
    }
    bool findTrajectoryWaypoint(const std::string&, ControllerWaypoint&) override { return false; }
    uint32_t findModel(const std::string&) override { return 0; }
    bool objectPose(uint32_t, PoseMatrix&) override { return false; }
    bool pathGridReady() override { return false; }
    bool findGridNode(Vector3&) override { return false; }
    void postEvent(const std::string& label, ScriptEvent& event) override
    {
        std::string text = label + "(";
        for (int32_t i = 0; i < event.argCount(); ++i)
            text += std::string(i == 0 ? "" : ", ") + event.arg(i);
        events.push_back(text + ")");
        event.release();
    }
    void logCallSite() override {}

    uint32_t createPathObject(const std::string& name) override
    {
        if (!makesPathObjects || !grids)
            return 0;
        const uint32_t link = nextLink++;
        paths[link] = std::make_unique<PathObject>(grids->entry("grid_sea"), 0, name);
        return link;
    }
    PathObject* pathObject(uint32_t link) override
    {
        const auto found = paths.find(link);
        return found == paths.end() ? nullptr : found->second.get();
    }
    bool deletePathObject(uint32_t link) override { return paths.erase(link) != 0; }
    bool directlyControlled(const Model&) override { return direct; }
    bool cameraHeading(const CurrentTime&, Vector3& out) override
    {
        out = heading;
        return true;
    }
    void carryCamera(const Model&, const PoseMatrix& from, const PoseMatrix& to, const CurrentTime&) override
    {
        carried.push_back({from, to});
    }

    PathObjectGame* grids = nullptr;
    bool makesPathObjects = true;
    std::map<std::string, PoseMatrix> waypoints;
    std::vector<std::string> events;
    std::map<uint32_t, std::unique_ptr<PathObject>> paths;
    uint32_t nextLink = 100;
    bool direct = false;
    Vector3 heading {1.0f, 0.0f, 0.0f};
    // Each placement the boat would carry the camera through: from, to.
    std::vector<std::pair<PoseMatrix, PoseMatrix>> carried;
};

class BoatGame : public ::testing::Test {
protected:
    static constexpr double STEP = 0.1;

    void SetUp() override
    {
        navigationSettings() = NavigationSettings {};
        boatSettings() = BoatSettings {};
        ASSERT_TRUE(grids.start({{"grid_sea", openFloorPlan(40, 40)}}));
        host.grids = &grids;
    }
    void TearDown() override
    {
        controller.reset();
        boat.physicsModel = nullptr;
    }

    // The boat's controller, made now; with a body its motion is taken.
    BoatControl& control(bool withBody)
    {
        if (withBody) {
            body.setFlags(PhysicsModel::FLAG_CONTROLLER);
            boat.physicsModel = &body;
        }
        controller = std::make_unique<BoatControl>(boat, &host, now);
        log->clear();
        return *controller;
    }
    // One update of the controller a step later; false once it asked to be
    // released.
    bool update()
    {
        now.game.time += STEP;
        now.game.delta = STEP;
        (void)controller->update(now);
        return !controller->releaseRequested();
    }
    // The animator's step alone, to see the motion a body would get.
    void animate()
    {
        now.game.time += STEP;
        now.game.delta = STEP;
        (void)controller->animator().update(now);
    }
    // The state after each of `count` updates, stopping at Done or at a
    // release.
    std::vector<int32_t> states(int32_t count)
    {
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < count; ++i) {
            const bool kept = update();
            seen.push_back(controller->animator().state());
            if (!kept || seen.back() == BOAT_DONE)
                break;
        }
        return seen;
    }
    void waypoint(const std::string& name, const PoseMatrix& pose) { host.waypoints[name] = pose; }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    PathObjectGame grids;
    // The package game's logger is the one installed.
    ScopedLogger& log = grids.game.log;
    BoatHost host;
    Model boat {"boat", boatPose(10.5f, 10.5f)};
    PhysicsModel body {"boat", nullptr};
    CurrentTime now;
    std::unique_ptr<BoatControl> controller;
};

} // namespace kv::test
