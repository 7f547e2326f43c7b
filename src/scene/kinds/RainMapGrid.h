// A rain map: for a grid of 10 x 10 unit cells over the scene's ground plan,
// the height at which rain falling straight down first meets the scene, at
// N x N points in every unit square (N = samplesPerUnit). Empty unit squares
// keep no samples: squareIndex numbers a cell's non-empty squares (0 for an
// empty one, else 1 + its rank in the cell), firstSquare gives the number of
// the cell's first block of N x N samples in the whole map.
//
// Heights are kept as int16 in 1/32 unit (-1024 to just below +1024 units);
// -32000 (-1000 units) means nothing was met.
//
// The ".raindata" file: int32 samplesPerUnit, origin (three float32), int32
// width and height, then firstSquare, hitCount (int32 each), squareIndex
// (bytes) and samples (int16), each as an int32 count and its elements.
// Every count and index is checked on reading, so a map that was read can be
// sampled anywhere within its cells without further checks.
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class DataStream;
class Intersection;
class RainMapTracer;

struct RainMapGrid {
    static constexpr int32_t CELL_UNITS = 10;
    static constexpr int32_t SQUARES_PER_CELL = CELL_UNITS * CELL_UNITS;
    static constexpr int32_t HEIGHT_SCALE = 32;
    static constexpr int16_t NO_HIT = -32000;
    static constexpr float NO_HIT_HEIGHT = -1000.0f;

    std::vector<int16_t> samples;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> squareIndex;
    std::vector<int32_t> firstSquare;
    std::vector<int32_t> hitCount;
    Vector3 origin;
    int32_t samplesPerUnit = 0;

    // Writes the ".raindata" form; bytes written or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // Reads it, each array emptied first; bytes read, or negative (logged)
    // for a stream cut short or a map whose counts and indices do not agree.
    // A refused map is left empty.
    [[nodiscard]] int32_t read(DataStream& stream);
    // Frees the arrays; width and height 0.
    void clear();
    // Samples width x height cells from `origin` at n points per unit with
    // heightAt(x, z) (world units; -1000 or below, or NaN, for nothing met),
    // the squares of each cell in X-then-Z order, the cells column by
    // column; a unit square is kept only when one of its samples met
    // something. False, leaving the map empty, for a size or n out of range.
    [[nodiscard]] bool fill(const Vector3& origin, int32_t width, int32_t height, int32_t n,
                            const std::function<float(float x, float z)>& heightAt);

    // fill over the grid's own origin, size and density, sampling the
    // tracer's images.
    [[nodiscard]] bool importTracer(const RainMapTracer& tracer);

    int32_t cellCount() const { return width * height; }
    // The sample at (origin.x + 10 col + i + m/N, origin.z + 10 row + j + e/N),
    // as stored (1/32 units) in world units: false for an empty square, a
    // point outside the map or a sample where nothing was met.
    [[nodiscard]] bool sampleAt(int32_t col, int32_t row, int32_t i, int32_t j, int32_t m, int32_t e,
                                float& heightOut) const;

    // The cell under `position` (X and Z), each index truncated toward zero
    // (KvRainMapCells.cpp); it may lie outside the grid.
    void cellAt(const Vector3& position, int32_t& col, int32_t& row) const;
    // A cell on the grid with hits whose box (10 x 100 x 10 units from the
    // map's base height) meets `frustum`.
    [[nodiscard]] bool isCellVisible(int32_t col, int32_t row, const Intersection& frustum) const;

    // A height in world units as stored: 1/32 units truncated toward zero,
    // saturated to the int16 range (a height beyond +-1024 would otherwise
    // wrap to the other end); NaN is no hit.
    static int16_t storedHeight(float height);
};

} // namespace kv
