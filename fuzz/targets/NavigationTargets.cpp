// Navigation records: a scene's teleport points and a path object.
#include "targets/FuzzInput.h"
#include "targets/FuzzTargets.h"

#include "character/NavigationSettings.h"
#include "character/PathGrid.h"
#include "character/PathObject.h"
#include "character/TeleportPoints.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionOBBox.h"

#include <cstring>

namespace kv::fuzz {

void fuzzTeleportRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    const NavigationSettings kept = navigationSettings();
    TeleportPoints points;
    const int32_t read = points.read(stream);
    if (read >= 0) {
        if (read != 12 + 64 * static_cast<int32_t>(points.points.size()))
            __builtin_trap();
        // Written back it reads the same (padding comes back as zeros).
        MemoryStream written;
        if (points.write(written) != read || written.setPosition(0) != 0)
            __builtin_trap();
        TeleportPoints again;
        MemoryStream rewritten;
        if (again.read(written) != read || again.write(rewritten) != read ||
            std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(read)) != 0)
            __builtin_trap();
        // What was read is refreshed and asked for a free point as a scene
        // would, whatever its numbers.
        PoseMatrix pose;
        (void)points.findFreePoint(pose, [](const IntersectionOBBox&) { return TeleportPoints::Sight::UNSEEN; });
        (void)points.update(Vector3 {0.0f, 0.0f, 0.0f}, [](Vector3&) { return true; }, 40.0);
    }
    navigationSettings() = kept;
}

int32_t writeTeleportRecordSeed(DataStream& out)
{
    const auto ground = [](Vector3&) { return true; };
    TeleportPoints points;
    (void)points.insert({1.0f, 0.0f, 2.0f}, ground, 3.5);
    (void)points.insert({6.0f, 0.0f, 2.0f}, ground, 12.0);
    (void)points.update(Vector3 {0.0f, 0.0f, 0.0f}, ground, 20.0);
    return points.write(out);
}

namespace {

// A floor of 3 x 12 cells of size 1, every cell linked to its neighbours.
PathGrid fuzzFloor()
{
    PathGrid grid;
    grid.cellSize = 1.0f;
    constexpr int32_t ROWS = 3;
    constexpr int32_t COLUMNS = 12;
    for (int32_t r = 0; r < ROWS; ++r) {
        PathGrid::Row row;
        for (int32_t c = 0; c < COLUMNS; ++c) {
            PathGridCell cell;
            cell.column = static_cast<int16_t>(c);
            cell.prevRowLink = static_cast<int16_t>(r > 0 ? c : -1);
            cell.nextRowLink = static_cast<int16_t>(r + 1 < ROWS ? c : -1);
            cell.sideLinks = static_cast<uint8_t>((c > 0 ? 0x10 : 0) | (c + 1 < COLUMNS ? 0x01 : 0));
            row.push_back(cell);
        }
        grid.rows.push_back(row);
    }
    return grid;
}

} // namespace

void fuzzPathObjectRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    PathGrid grid = fuzzFloor();
    PathObject object(grid, "");
    const int32_t read = object.read(stream);
    if (read < 0)
        return;
    // Written back it reads the same. (Not byte for byte against the input:
    // a stored name ends at its first zero, so bytes after it do not come
    // back.)
    MemoryStream written;
    const int32_t size = object.write(written);
    if (size < 0 || size > read || written.setPosition(0) != 0)
        __builtin_trap();
    PathObject again(grid, "");
    MemoryStream rewritten;
    if (again.read(written) != size || again.write(rewritten) != size ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(size)) != 0)
        __builtin_trap();
    // What a controller does next with a restored path object: steer it,
    // cells blocked ahead, and release it.
    (void)object.steer(Vector3 {2.5f, 0.0f, 1.5f});
    grid.setBlocked({makeCellRef(1, 4)}, true);
    (void)object.steer(Vector3 {5.5f, 0.0f, 1.5f});
    (void)object.points();
    (void)object.setDestination(Vector3 {0.5f, 0.0f, 0.5f});
    object.release();
}

int32_t writePathObjectRecordSeed(DataStream& out)
{
    PathGrid grid = fuzzFloor();
    PathObject object(grid, "keeper");
    const GridCellRef start = object.findCellAt(Vector3 {0.5f, 0.0f, 1.5f});
    const GridCellRef goal = object.findCellAt(Vector3 {10.5f, 0.0f, 1.5f});
    if (!object.computePath(start, goal, 50.0f))
        return -1;
    PoseMatrix end = PoseMatrix::identity();
    end.origin = Vector3 {10.5f, 0.0f, 1.5f};
    (void)object.setPose(end);
    (void)object.steer(Vector3 {3.5f, 0.0f, 1.5f});
    return object.write(out);
}

int32_t writePathLineRecordSeed(DataStream& out)
{
    PathGrid grid = fuzzFloor();
    PathObject object(grid, "boat");
    (void)object.smoothPoints({Vector3 {0.5f, 0.0f, 0.5f}, Vector3 {3.5f, 0.0f, 1.5f}}, 1.0f);
    return object.write(out);
}

} // namespace kv::fuzz
