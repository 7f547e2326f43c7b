// One action item of a model: a spot of its model data where the player can
// act, with the per-instance state the scripts and saves change (the enabled
// bit and the five limits) and its placement in the world, made again from
// the model and the spot whenever it is tested.
#pragma once

#include "core/math/Vector3.h"
#include "core/volume/IntersectionOBBox.h"
#include "model/ModelActionRanges.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class Model;
class ModelCameraHost;
struct KvActionZone;

struct ModelActionItemData {
    static constexpr uint32_t FLAG_ENABLED = 0x1;
    static constexpr size_t MAX_NAME = 127;
    // The virtual screen the outline is measured on.
    static constexpr float SCREEN_WIDTH = 1024.0f;
    static constexpr float SCREEN_HEIGHT = 768.0f;
    // A ray that stops this much short of the action point hides it.
    static constexpr float OCCLUSION_SLACK = 0.5f;

    std::string name;
    IntersectionOBBox box;
    Vector3 actionPoint;
    uint32_t flags = 0;
    ModelActionRanges ranges;

    bool enabled() const { return (flags & FLAG_ENABLED) != 0; }
    void setEnabled(bool on) { flags = on ? flags | FLAG_ENABLED : flags & ~FLAG_ENABLED; }

    // The box and the action point in the world: the spot's placement on
    // the model's scaled placement, or on its bone when the model has that
    // bone.
    void placeInWorld(const KvActionZone& spot, const Model& model);
    // The outline of the placed item on the virtual screen as seen by the
    // current camera; false (no outline) for a model out of view, an item
    // behind the camera, outside its 2D ranges, hidden from the camera,
    // wholly off screen, or of fewer than three points.
    bool screenShape(const Model& model, const ModelCameraHost& camera, std::vector<Vector3>& outline) const;
};

// Strictly inside some triangle of three points of the set (a point on an
// edge is not); only x and y count.
bool pointInTriangles(const std::vector<Vector3>& points, const Vector3& point);
// Point `index` lies strictly inside a triangle of three other points.
bool isInteriorPoint(const std::vector<Vector3>& points, size_t index);

} // namespace kv
