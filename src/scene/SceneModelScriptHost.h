// The script class "Object" over the game's scenes: the current scene's
// waypoints are where models teleport to and the automatic camera of its
// current camera answers whether the main character stands in a camera
// area; a model's own scene (current or not) keeps, in its sprites, the
// models they hide, and its path grid says where the model may walk. The
// app says which scene is current and reads the clocks; tests give their
// own.
#pragma once

#include "core/time/CurrentTime.h"
#include "model/ModelScriptHost.h"

#include <functional>

namespace kv {

class Scene;

class SceneModelScriptHost final : public ModelScriptHost {
public:
    // `scene` gives the current scene (null: none), `clocks` the present
    // clocks.
    SceneModelScriptHost(std::function<Scene*()> scene, std::function<CurrentTime()> clocks)
        : scene_(std::move(scene)), clocks_(std::move(clocks))
    {
    }

    const PoseMatrix* waypointPose(const std::string& name) override;
    // The camera's own update of its automatic camera, run from a copy of
    // `target`: a change of the camera's choice is signalled as it would be
    // in the camera's frame.
    bool autoCameraInArea(const PoseMatrix& target) override;
    std::vector<int32_t>* spriteHiddenObjects(const Model& model, const std::string& name) override;
    // The scene's path-grid data, its header read when it is not yet.
    GridProbe probePathGrid(const Model& model, const Vector3& point) override;

private:
    // The scene the model was placed in; null for a model of none.
    static Scene* sceneOf(const Model& model);

    std::function<Scene*()> scene_;
    std::function<CurrentTime()> clocks_;
};

} // namespace kv
