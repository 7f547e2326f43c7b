// A path object's line along 2,000 points: smoothing the cell points of a
// 401-cell path into it, and steering a walker from its start to its end,
// one steer per point passed.
#include "character/NavigationSettings.h"
#include "character/PathGrid.h"
#include "character/PathObject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace kv {
namespace {

constexpr int32_t CELLS = 401;
constexpr int32_t ROWS = 3;

// An open floor of ROWS x CELLS cells of size 1, every cell linked to its
// four neighbours.
PathGrid openFloor()
{
    PathGrid grid;
    grid.cellSize = 1.0f;
    for (int32_t r = 0; r < ROWS; ++r) {
        PathGrid::Row row;
        for (int32_t c = 0; c < CELLS; ++c) {
            PathGridCell cell;
            cell.column = static_cast<int16_t>(c);
            cell.prevRowLink = static_cast<int16_t>(r > 0 ? c : -1);
            cell.nextRowLink = static_cast<int16_t>(r + 1 < ROWS ? c : -1);
            cell.sideLinks = static_cast<uint8_t>((c > 0 ? 0x10 : 0) | (c + 1 < CELLS ? 0x01 : 0));
            row.push_back(cell);
        }
        grid.rows.push_back(row);
    }
    return grid;
}

std::vector<Vector3> cellPoints(const PathGrid& grid)
{
    std::vector<Vector3> points;
    for (int32_t c = 0; c < CELLS; ++c) {
        Vector3 point;
        (void)grid.cellPosition(makeCellRef(1, c), point);
        points.push_back(point);
    }
    return points;
}

void BM_PathSmoothPoints(benchmark::State& state)
{
    navigationSettings() = NavigationSettings {};
    PathGrid grid = openFloor();
    PathObject object(grid, "walker");
    const std::vector<Vector3> cells = cellPoints(grid);
    for (auto _ : state) {
        (void)object.smoothPoints(cells, 1.0f);
        benchmark::DoNotOptimize(object.pointCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(object.pointCount()));
}
BENCHMARK(BM_PathSmoothPoints);

void BM_PathSteerAlongTheLine(benchmark::State& state)
{
    navigationSettings() = NavigationSettings {};
    PathGrid grid = openFloor();
    PathObject object(grid, "walker");
    for (int32_t c = 0; c < CELLS; ++c)
        object.path.push_back(makeCellRef(1, c));
    PoseMatrix end = PoseMatrix::identity();
    (void)grid.cellPosition(object.path.back(), end.origin);
    (void)object.setPose(end);
    const std::vector<Vector3> line = object.points();
    for (auto _ : state) {
        object.pointIndex = 0;
        float left = 0.0f;
        for (const Vector3& at : line)
            left += object.steer(at);
        benchmark::DoNotOptimize(left);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_PathSteerAlongTheLine);

} // namespace
} // namespace kv
