// The ground under a ray, read from a path grid: the first cell whose
// floor the ray comes down onto, where it meets that floor, and whether
// the cell is walkable. The scene picks the ground with it where no
// physics scene holds the world's shapes.
//
// A cell's floor is the square of its column and row at the cell's height.
// Only a ray that goes down meets a floor, and only from above: a camera
// under the ground sees no ground, and a ray along the ground meets none.
#pragma once

#include "character/PathGridCell.h"
#include "core/math/Vector3.h"

namespace kv {

class PathGrid;

struct GroundHit {
    // Where the ray meets the cell's floor.
    Vector3 point;
    // The centre of the cell at its height.
    Vector3 cellCentre;
    GridCellRef cell = 0;
    // Not blocked.
    bool walkable = false;
    // How far along the ray, in units of the direction's length.
    float distance = 0.0f;
};

// The nearest floor along the ray from `origin` along `direction`; false
// when the ray meets no cell of the grid.
bool pickGround(const PathGrid& grid, const Vector3& origin, const Vector3& direction, GroundHit& hit);

// The walkable cell whose centre lies nearest to `point`, no farther than
// `reach`; ties go to the cell stored first (the lower row, then the lower
// column). Fills the hit's cell, centre and walkable flag and keeps its
// point; false when no walkable cell is that near.
bool nearestWalkableCell(const PathGrid& grid, const Vector3& point, float reach, GroundHit& hit);

} // namespace kv
