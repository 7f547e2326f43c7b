// What the script class "Object" asks of the game beyond the model itself:
// the waypoints a model is teleported to, the automatic camera of the
// current scene's current camera, the lists of objects a sprite hides while
// it is the screen, and the path grid under a model. The sprites and the
// grid are those of the model's own scene, which need not be the current
// one. The scene side implements it (src/model does not know the scene);
// without one, teleports find no waypoint, no model is in a camera area, no
// sprite is found and there is no grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class Model;
struct PoseMatrix;
struct Vector3;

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

    // The links of the objects that the sprite `name` of `model`'s own scene
    // hides while it is the screen; null when there is no such sprite (or the
    // model is in no scene).
    virtual std::vector<int32_t>* spriteHiddenObjects(const Model& model, const std::string& name)
    {
        (void)model;
        (void)name;
        return nullptr;
    }

    // What the path grid of `model`'s own scene says under a point.
    struct GridProbe {
        // The scene has a loaded path grid.
        bool grid = false;
        // A passable cell lies under the point; its height.
        bool cell = false;
        float cellHeight = 0.0f;
    };
    // A scene without a path grid answers that it has none.
    virtual GridProbe probePathGrid(const Model& model, const Vector3& point)
    {
        (void)model;
        (void)point;
        return {};
    }

protected:
    ~ModelScriptHost() = default;
};

} // namespace kv
