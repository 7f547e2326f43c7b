// What one camera sees of its scene's visibility areas: which areas and
// portals are seen, which areas hold the camera, and whether it stands
// outside every area (then every area counts as seen). Refreshed on every
// camera update by walking from the camera's areas through the portals that
// are open and in view, narrowing the view at each portal.
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace kv {

class DataStream;
class Intersection;
class ScenePVS;

// How many portals deep a walk goes from the camera's area: no authored
// view looks through more, and it bounds the walk's recursion whatever the
// data holds.
inline constexpr int32_t PVS_WALK_DEPTH_LIMIT = 64;

// One area or portal entry: the seen flag and a list of indices (for a
// portal, the portals the walk reached it from).
struct PVSEntry {
    uint8_t visible = 0;
    std::vector<int32_t> list;

    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};
using PVSArea = PVSEntry;
using PVSPortal = PVSEntry;

// Where the camera stands and what it sees, for one refresh.
struct PVSCameraView {
    Vector3 position;
    // Unit or not; the walk normalises it.
    Vector3 forward{0.0f, 0.0f, -1.0f};
    // The camera's view frustum; null lets every portal pass the view test.
    const Intersection* frustum = nullptr;
};

class PVSData {
public:
    static constexpr float CAMERA_RADIUS = 0.2f;

    uint8_t outside = 1;
    uint8_t valid = 0;
    std::vector<PVSArea> areas;
    std::vector<PVSPortal> portals;
    std::vector<int32_t> currentAreas;

    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Counts as stored (negative ones, and ones the bytes cannot hold, are
    // refused); the object is left as it was on failure.
    [[nodiscard]] int32_t read(DataStream& stream);

    void fitToScene(const ScenePVS& scene);
    void clear();
    void clearLists();
    void resetPortals();

    // The camera's refresh: locate, walk from each current area, then apply
    // the result to every registration of the scene.
    void update(ScenePVS& scene, const PVSCameraView& view);
    bool locateCamera(const ScenePVS& scene, const Vector3& position);
    // `steps` counts the portals looked at across one refresh's walks.
    void walkFromArea(const ScenePVS& scene, const PVSCameraView& view, int32_t area, int32_t& steps);
    void applyToObjects(ScenePVS& scene) const;

    // Bounds-checked look-ups for the visibility rule.
    bool areaVisible(int32_t area) const;
    bool isCurrentArea(int32_t area) const;
};

} // namespace kv
