// A controlled model's path object: placed in the model's scene and bound to
// the scene's path-grid resource, it turns two world points into cells,
// asks the path search for the cells between them, smooths the cells into a
// line of points, and then, once per controller update, tells how far the
// model has got along that line, which way it should move and look, and
// how much remains. It cuts the path short when the scene blocks cells
// ahead.
#pragma once

#include "character/PathGridCell.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DataStream;
class PathGrid;
class ResourceEntry;

class PathObject final : public GameObject {
public:
    // Has a path and is visible.
    static constexpr uint32_t FLAG_VISIBLE = 0x2;
    // The points were built.
    static constexpr uint32_t FLAG_POINTS_BUILT = 0x4;
    // Registered with its resource (pushed).
    static constexpr uint32_t FLAG_REGISTERED = 0x2000;

    // `resource` is the scene's path-grid resource, `owner` the link of the
    // scene that holds the object; the base object takes the resource's
    // name, the object its own (at most 127 characters).
    PathObject(ResourceEntry* resource, int32_t owner, const std::string& ownName);
    // A path object on a grid of its own, which no scene holds (benches,
    // tools); it must outlive the object.
    PathObject(PathGrid& grid, const std::string& ownName);
    ~PathObject() override;

    int32_t type() const override { return OBJECT_GRID; }
    const std::string& name() const override { return ownName_; }
    // "Memory broken in GameObject index access" and 0 without an owner.
    int32_t sceneIndex() const override;
    bool isActive() const override { return false; }
    bool isHidden() const { return (flags & FLAG_VISIBLE) == 0; }

    // Registration with the resource, only while the object has a path.
    bool push();
    bool pop();
    // Drops the path and its points; the destination and facing stay.
    void release();

    // Every query and command below but getCellPosition, points and
    // smoothPoints refuses at once (no cell, false or zero) while path
    // finding is switched off; each one that needs the grid logs "Can't
    // find grid [%s]" (the resource's name) without it.

    // The cell a model standing at `point` is on: the cell under it when
    // that lies less than 2 below, else the nearest passable cell within 3.
    GridCellRef findCellAt(const Vector3& point);
    // The cell to aim for going from `from` to `target`: the one under the
    // target, or the nearest within 10 that does not lie beyond the target
    // as seen from `from` (searched at `from`'s height when the cell under
    // the target lies 2 or more below it).
    GridCellRef findTargetCell(const Vector3& from, const Vector3& target);
    // A cell's world point; false for a missing grid or invalid reference.
    bool getCellPosition(GridCellRef ref, Vector3& out);
    // Finds a path; false, keeping the old one, when the two cells lie
    // farther apart than maxDistance. True when the new path is not empty.
    bool computePath(GridCellRef startRef, GridCellRef goalRef, float maxDistance);
    // The walk's end pose; following starts again from the first point.
    bool setPose(const PoseMatrix& pose);
    // Settles the destination on the end of the path (unless it already
    // lies on the last point's cell) and the facing toward `aim`.
    bool setDestination(const Vector3& aim);
    // Builds the points from the path when there are none; whether a path
    // exists.
    bool buildPoints();
    // The smoothed line, built first when it is empty and the path is not.
    const std::vector<Vector3>& points();
    // How many points the line holds now, without building it.
    size_t pointCount() const { return points_.size(); }
    // Replaces the points by the smoothed form of `cellPoints`, resampled
    // `details` points per cell length; a negative cellSize takes the
    // grid's.
    bool smoothPoints(const std::vector<Vector3>& cellPoints, float cellSize);
    // Moves along the points from `position`, checks the cells ahead for
    // blocks, sets moveDirection and lookDirection, and gives the
    // remaining distance.
    float steer(const Vector3& position);

    // The save record: own name, flags, final pose, path, point index, the
    // two directions, and the points only when the path is empty. Bytes or
    // the first negative result; a name over 127 characters or a count
    // negative or beyond the stream is refused (-1).
    [[nodiscard]] int32_t write(DataStream& stream) const override;
    [[nodiscard]] int32_t read(DataStream& stream) override;

    uint32_t flags = 0;
    PoseMatrix finalPose {};
    std::vector<GridCellRef> path;
    int32_t pointIndex = 0;
    Vector3 moveDirection;
    Vector3 lookDirection;

private:
    // The grid, or null after "Can't find grid [%s]" when `report`.
    PathGrid* grid(bool report) const;
    bool pathfindDisabled() const;
    void buildPointsOn(PathGrid& grid);
    void smoothPointsWith(const std::vector<Vector3>& cellPoints, float cellSize);
    void advance(PathGrid& grid, const Vector3& position);
    bool checkObstacles(PathGrid& grid);

    ResourceEntry* resource_;
    PathGrid* ownGrid_ = nullptr;
    int32_t owner_;
    std::string ownName_;
    std::vector<Vector3> points_;
};

// A path object bound to `resource` for the scene `owner`, named `name`, or
// unnamed while a saved game is read (its record brings the name); none
// without a resource.
std::unique_ptr<PathObject> createPathObject(bool loading, ResourceEntry* resource, int32_t owner,
    const std::string& name);

} // namespace kv
