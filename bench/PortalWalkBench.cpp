// The camera's visibility refresh in a scene of 50 rooms: ten rows of five
// 4 m rooms, each joined to its neighbours by a door-sized portal, with one
// registered object per room. The camera stands in a corner room looking
// down the rows, so the walk narrows its view at every portal it passes.
#include "core/volume/IntersectionSphere.h"
#include "model/VisibilityClient.h"
#include "scene/pvs/PVSData.h"
#include "scene/pvs/ScenePVS.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Times repeated visibility updates over a fixed grid of rooms that is built once, outside the
// timed loop. Rooms are added first, because joining two of them writes the new portal's index
// into both area records. The objects are registered next, and only then is the result data fitted
// to the finished scene. Each iteration updates that same data from an unchanged camera, and the
// visible areas are counted once at the end.
constexpr int32_t WALK_COLUMNS = 5;
constexpr int32_t WALK_ROWS = 10;
constexpr float WALK_ROOM = 4.0f;

class BenchRoomObject final : public VisibilityClient {
public:
    BenchRoomObject(std::string name, const Vector3& at, int32_t link) : name_(std::move(name)), link_(link)
    {
        volume_.setPoseUniform(PoseMatrix::translation(at), 0.5f);
    }
    VisibilityKind visibilityKind() const override { return VisibilityKind::MODEL; }
    const char* visibilityTypeName() const override { return "Model"; }
    const std::string& visibilityName() const override { return name_; }
    int32_t visibilityLink() const override { return link_; }
    int32_t visibilityPartCount() const override { return 1; }
    const Intersection* visibilityPartVolume(int32_t) const override { return &volume_; }
    int32_t visibilityIndex() const override { return index_; }
    void setVisibilityIndex(int32_t index) override { index_ = index; }
    bool visibilityAnimating() const override { return true; }

private:
    std::string name_;
    int32_t link_;
    // The one volume returned for whatever part number is asked, in keeping with a part count of
    // 1.
    IntersectionSphere volume_;
    int32_t index_ = -1;
};

IntersectionOBBox benchBox(const Vector3& centre, const Vector3& halfExtents)
{
    IntersectionOBBox box;
    box.setPoseScaled(PoseMatrix::translation(centre), halfExtents);
    return box;
}

Vector3 roomCentre(int32_t column, int32_t row)
{
    // Rows run towards negative Z: column 2, row 1 gives (8, 0, -4).
    return {WALK_ROOM * static_cast<float>(column), 0.0f, -WALK_ROOM * static_cast<float>(row)};
}

// Both areas must already be in the scene, since a and b index its area list directly.
void joinRooms(ScenePVS& pvs, int32_t a, int32_t b, const Vector3& centre, const Vector3& halfExtents)
{
    ScenePVSPortal portal;
    portal.name = "portal" + std::to_string(pvs.portals().size());
    portal.box = benchBox(centre, halfExtents);
    portal.sides[0].area = a;
    portal.sides[1].area = b;
    // Taken before the portal is added, so the current count is the index it gets at the end of
    // the list; the name above uses the same number.
    const auto index = static_cast<int32_t>(pvs.portals().size());
    pvs.areas()[static_cast<size_t>(a)].portals.push_back(index);
    pvs.areas()[static_cast<size_t>(b)].portals.push_back(index);
    pvs.addPortal(std::move(portal));
}

void BM_PortalWalk50Areas(benchmark::State& state)
{
    ScenePVS pvs;
    const float half = WALK_ROOM * 0.5f;
    for (int32_t row = 0; row < WALK_ROWS; ++row)
        for (int32_t column = 0; column < WALK_COLUMNS; ++column) {
            ScenePVSArea area;
            area.name = "room" + std::to_string(row * WALK_COLUMNS + column);
            area.boxes.push_back(benchBox(roomCentre(column, row), {half, half, half}));
            pvs.addArea(std::move(area));
        }
    for (int32_t row = 0; row < WALK_ROWS; ++row)
        for (int32_t column = 0; column < WALK_COLUMNS; ++column) {
            const int32_t here = row * WALK_COLUMNS + column;
            const Vector3 centre = roomCentre(column, row);
            // Joining only to the next column and the next row gives each shared wall one portal.
            // Room 7 joins 8 and 12; room 4, last in its row, joins only 9.
            if (column + 1 < WALK_COLUMNS)
                joinRooms(pvs, here, here + 1, centre + Vector3{half, 0.0f, 0.0f}, {0.05f, 1.0f, 0.6f});
            if (row + 1 < WALK_ROWS)
                joinRooms(pvs, here, here + WALK_COLUMNS, centre + Vector3{0.0f, 0.0f, -half}, {0.6f, 1.0f, 0.05f});
        }
    std::vector<std::unique_ptr<BenchRoomObject>> objects;
    for (int32_t i = 0; i < WALK_ROWS * WALK_COLUMNS; ++i) {
        // Undoes the row-by-row numbering: i = 7 gives column 2, row 1, so the object stands at
        // (8.5, 0, -3.5) with link 8.
        const Vector3 at = roomCentre(i % WALK_COLUMNS, i / WALK_COLUMNS) + Vector3{0.5f, 0.0f, 0.5f};
        // Objects are registered by reference, and separate heap allocations keep their addresses
        // fixed while the vector grows.
        objects.push_back(std::make_unique<BenchRoomObject>("crate" + std::to_string(i), at, i + 1));
        (void)pvs.registerObject(*objects.back());
    }
    PVSData data;
    data.fitToScene(pvs);
    // Room 0 spans -2 to 2 in X and Z, so the eye is inside it.
    const PVSCameraView view{{-1.0f, 0.0f, 1.0f}, normalized(Vector3{0.3f, 0.0f, -1.0f}), nullptr};
    for (auto _ : state) {
        data.update(pvs, view);
        benchmark::DoNotOptimize(data.areas.data());
    }
    int64_t seen = 0;
    for (const PVSArea& area : data.areas)
        seen += area.visible;
    state.counters["areas_seen"] = static_cast<double>(seen);
}
BENCHMARK(BM_PortalWalk50Areas);

} // namespace
} // namespace kv
