// What a model's action items ask of the current camera of their scene and
// of the pointer: where the camera stands and looks, the projection onto the
// 1024 x 768 virtual screen, the camera's spot test and its near box, and
// the scene's occlusion ray. The scene implements it; a model reaches it
// through its scene host.
#pragma once

#include "core/math/Vector3.h"
#include "core/volume/IntersectionOBBox.h"

#include <cstdint>

namespace kv {

class Model;

class ModelCameraHost {
public:
    // The occlusion ray's collision masks: solid geometry, and solid with
    // invisible geometry.
    static constexpr uint32_t RAY_MASK = 0x91;
    static constexpr uint32_t RAY_MASK_INVISIBLE = 0x93;

    virtual ~ModelCameraHost() = default;

    // A current scene with a current camera; nothing below is asked
    // without one.
    virtual bool hasCamera() const = 0;
    virtual Vector3 cameraPosition() const = 0;
    // The camera looks along minus this axis: a point with a positive dot
    // product lies behind it.
    virtual Vector3 cameraViewAxis() const = 0;
    // A world point on the virtual screen (x, y) with its view depth (z).
    virtual Vector3 projectToScreen(const Vector3& point) const = 0;
    // The camera's own action range (the length of its near box).
    virtual float cameraActionRange() const = 0;
    // The game camera mode measures screen positions from the pointer.
    virtual bool cursorDriven() const = 0;
    // Offers the model's item `item` at world point `point` to the camera;
    // false when refused.
    virtual bool testModelSpot(int32_t item, const Model& model, const Vector3& point) = 0;
    // The camera's near box stretched to `range` for one spot test, and back
    // to its own size.
    virtual void updateNearBoxSized(float range) = 0;
    virtual void updateNearBox() = 0;
    // The distance from `from` towards `to` at which the scene's ray hits
    // something of `mask`; the whole distance when nothing is hit.
    virtual float castRay(const Vector3& from, const Vector3& to, uint32_t mask) const = 0;
    // The pointer on the virtual screen.
    virtual void pointerPosition(float& x, float& y) const = 0;

    // What the models' render preparation asks of the camera: whether the
    // box meets its view volume, and whether it lies within its drawing
    // range. A camera that cannot tell sees everything.
    virtual bool boxInView(const IntersectionOBBox&) const { return true; }
    virtual bool boxWithinRange(const IntersectionOBBox&) const { return true; }
};

} // namespace kv
