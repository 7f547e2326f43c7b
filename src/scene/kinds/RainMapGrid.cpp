/*
 * Stores rain heights sparsely: fill samples a height function square by square and keeps a block
 * of N x N samples only for squares that met something, and sampleAt finds a sample again through
 * firstSquare and squareIndex. write and read pass the same fields in the same order, and read
 * accepts a map only after rainGridConsistent has checked the arrays against each other. Cells are
 * indexed row by row, although fill visits them column by column, so block numbers follow the
 * visiting order and not the cell index.
 */
#include "scene/kinds/RainMapGrid.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "scene/kinds/RainSetup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {
namespace {

constexpr const char* RAIN_GRID_RECORD = "rain map data";

// A largest grid whose per-square index still fits an int32 count.
constexpr int64_t RAIN_GRID_MAX_CELLS = std::numeric_limits<int32_t>::max() / RainMapGrid::SQUARES_PER_CELL;

// Always returns false, so a check can log and refuse in one statement; `a` and `b` are the two
// values that disagree or the cell and its bad value.
bool rainGridRefused(const char* why, int64_t a, int64_t b)
{
    logger().error("Can't read %s: %s (%lld, %lld)", RAIN_GRID_RECORD, why, static_cast<long long>(a),
                   static_cast<long long>(b));
    return false;
}

// The counts and indices agree: every lookup of sampleAt stays inside the
// arrays, and no cell claims more hits than it has samples.
bool rainGridConsistent(const RainMapGrid& g)
{
    // The checks build on each other: the density and size are bounded first, then the array
    // lengths are matched, and only then are the arrays indexed. Sizes are multiplied as int64,
    // since two int32 sides can overflow an int32 product.
    const int32_t n = g.samplesPerUnit;
    if (n < RainSetup::MIN_SAMPLES_PER_UNIT || n > RainSetup::MAX_SAMPLES_PER_UNIT)
        return rainGridRefused("samples per unit outside 1..12", n, 0);
    // Each side on its own too: a grid 0 cells wide holds no cell, but its
    // 2 billion rows would still be walked row by row.
    if (g.width < 0 || g.height < 0 || g.width > RAIN_GRID_MAX_CELLS || g.height > RAIN_GRID_MAX_CELLS ||
        int64_t {g.width} * g.height > RAIN_GRID_MAX_CELLS)
        return rainGridRefused("invalid grid size", g.width, g.height);
    const int64_t cells = int64_t {g.width} * g.height;
    if (static_cast<int64_t>(g.firstSquare.size()) != cells)
        return rainGridRefused("first-square count does not match width x height", static_cast<int64_t>(g.firstSquare.size()), cells);
    if (static_cast<int64_t>(g.hitCount.size()) != cells)
        return rainGridRefused("hit count entries do not match width x height", static_cast<int64_t>(g.hitCount.size()), cells);
    if (static_cast<int64_t>(g.squareIndex.size()) != cells * RainMapGrid::SQUARES_PER_CELL)
        return rainGridRefused("square index count does not match 100 x width x height", static_cast<int64_t>(g.squareIndex.size()),
                               cells * RainMapGrid::SQUARES_PER_CELL);
    const int64_t block = int64_t {n} * n;
    if (static_cast<int64_t>(g.samples.size()) % block != 0)
        return rainGridRefused("sample count is not a whole number of N x N blocks", static_cast<int64_t>(g.samples.size()), block);
    // Sample blocks are the unit that firstSquare counts in; the division is exact after the
    // remainder check above.
    const int64_t blocks = static_cast<int64_t>(g.samples.size()) / block;
    int64_t squares = 0;
    for (int64_t c = 0; c < cells; ++c) {
        // The cell's non-empty squares hold the numbers 1 to their count,
        // each once.
        bool seen[RainMapGrid::SQUARES_PER_CELL + 1] = {};
        int32_t used = 0;
        int32_t highest = 0;
        for (int32_t s = 0; s < RainMapGrid::SQUARES_PER_CELL; ++s) {
            const uint8_t k = g.squareIndex[static_cast<size_t>(c * RainMapGrid::SQUARES_PER_CELL + s)];
            if (k == 0)
                continue;
            // The range test must come first: a byte can hold up to 255, but `seen` ends at index
            // 100.
            if (k > RainMapGrid::SQUARES_PER_CELL || seen[k])
                return rainGridRefused("cell's squares are not numbered 1 to their count", c, k);
            seen[k] = true;
            ++used;
            highest = std::max<int32_t>(highest, k);
        }
        // With no duplicates, the highest number equals the count only when there is no gap:
        // squares 1, 2 and 4 give a highest of 4 but a count of 3, and are refused.
        if (highest != used)
            return rainGridRefused("cell's squares are not numbered 1 to their count", c, highest);
        squares += used;
        const int64_t start = g.firstSquare[static_cast<size_t>(c)];
        // An empty cell must hold the -1 that fill leaves. Otherwise blocks start to start + used
        // - 1 must all exist: start 7 with 3 squares needs at least 10 blocks.
        if (used == 0 ? start != -1 : (start < 0 || start + used > blocks))
            return rainGridRefused("cell's squares lie outside the samples", c, start);
        // Many cells could point at the same blocks: refuse as soon as the
        // squares outnumber the blocks, not after counting every cell's hits.
        if (squares > blocks)
            return rainGridRefused("sample blocks do not match the non-empty squares", blocks, squares);
        // The drops of a cell are its hits: a count that differs would size
        // its mesh for another number of drops.
        int64_t hits = 0;
        // Skipped for an empty cell, whose start of -1 would put the range before the array.
        if (used > 0)
            hits = std::count_if(g.samples.begin() + start * block, g.samples.begin() + (start + highest) * block,
                                 [](int16_t h) { return h > RainMapGrid::NO_HIT; });
        if (g.hitCount[static_cast<size_t>(c)] != hits)
            return rainGridRefused("cell's hit count does not match its samples", c, g.hitCount[static_cast<size_t>(c)]);
    }
    // The generator may leave one spare block at the end.
    if (blocks < squares || blocks > squares + 1)
        return rainGridRefused("sample blocks do not match the non-empty squares", blocks, squares);
    return true;
}

} // namespace

int32_t RainMapGrid::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(samplesPerUnit)(origin)(width)(height);
    out.list(firstSquare).list(hitCount).list(squareIndex).list(samples);
    return out.result();
}

int32_t RainMapGrid::read(DataStream& stream)
{
    // Empties the arrays but leaves samplesPerUnit and origin, which the header fields below
    // overwrite.
    clear();
    FieldReader in(stream, RAIN_GRID_RECORD);
    in(samplesPerUnit)(origin)(width)(height);
    in.list(firstSquare).list(hitCount).list(squareIndex).list(samples);
    // The consistency check runs only when every field was read. A complete but inconsistent map
    // gives -1, since the reader itself has no error to report.
    if (in.failed() || !rainGridConsistent(*this)) {
        clear();
        return in.failed() ? in.result() : -1;
    }
    return in.result();
}

// Keeps origin and samplesPerUnit. importTracer passes the grid's own origin to fill by reference,
// so resetting it here would move the map to a wrong corner.
void RainMapGrid::clear()
{
    samples = {};
    squareIndex = {};
    firstSquare = {};
    hitCount = {};
    width = 0;
    height = 0;
}

bool RainMapGrid::fill(const Vector3& corner, int32_t cellsX, int32_t cellsZ, int32_t n,
                       const std::function<float(float x, float z)>& heightAt)
{
    // Clearing comes before the argument check, so a refused call also leaves the map empty.
    clear();
    if (n < RainSetup::MIN_SAMPLES_PER_UNIT || n > RainSetup::MAX_SAMPLES_PER_UNIT || cellsX < 0 || cellsZ < 0 ||
        int64_t {cellsX} * cellsZ > RAIN_GRID_MAX_CELLS)
        return false;
    origin = corner;
    samplesPerUnit = n;
    width = cellsX;
    height = cellsZ;
    const size_t cells = static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ);
    firstSquare.assign(cells, -1);
    hitCount.assign(cells, 0);
    squareIndex.assign(cells * SQUARES_PER_CELL, 0);
    const float step = 1.0f / static_cast<float>(n);
    std::vector<int16_t> block(static_cast<size_t>(n) * static_cast<size_t>(n));
    // Number of blocks kept so far in the whole map, and so the number the next kept block will
    // get.
    int32_t squares = 0;
    // All squares of a cell are handled before the next cell starts, which keeps its blocks
    // contiguous. One firstSquare per cell plus a byte per square is enough only because of this.
    for (int32_t col = 0; col < cellsX; ++col) {
        for (int32_t row = 0; row < cellsZ; ++row) {
            const size_t c = static_cast<size_t>(row) * static_cast<size_t>(cellsX) + static_cast<size_t>(col);
            for (int32_t i = 0; i < CELL_UNITS; ++i) {
                for (int32_t j = 0; j < CELL_UNITS; ++j) {
                    int32_t hits = 0;
                    for (int32_t m = 0; m < n; ++m) {
                        for (int32_t e = 0; e < n; ++e) {
                            const float x = corner.x + static_cast<float>(CELL_UNITS * col + i) + static_cast<float>(m) * step;
                            const float z = corner.z + static_cast<float>(CELL_UNITS * row + j) + static_cast<float>(e) * step;
                            const int16_t stored = storedHeight(heightAt(x, z));
                            // X varies fastest within a block, matching the (a * n + e) * n + m
                            // lookup in sampleAt. Every element is overwritten for each square, so
                            // the buffer can be reused.
                            block[static_cast<size_t>(e * n + m)] = stored;
                            hits += stored > NO_HIT ? 1 : 0;
                        }
                    }
                    // Nothing was met: the square keeps index 0 and uses no block.
                    if (hits == 0)
                        continue;
                    hitCount[c] += hits;
                    if (firstSquare[c] < 0)
                        firstSquare[c] = squares;
                    // The rank within the cell starts at 1, as 0 marks an empty square. If the
                    // cell's first block is 7 and this one is 9, the stored value is 9 - 7 + 1 =
                    // 3; it is at most 100, so it fits a byte.
                    squareIndex[(c * CELL_UNITS + static_cast<size_t>(j)) * CELL_UNITS + static_cast<size_t>(i)] =
                        static_cast<uint8_t>(squares - firstSquare[c] + 1);
                    samples.insert(samples.end(), block.begin(), block.end());
                    ++squares;
                }
            }
        }
    }
    return true;
}

bool RainMapGrid::sampleAt(int32_t col, int32_t row, int32_t i, int32_t j, int32_t m, int32_t e,
                           float& heightOut) const
{
    const int32_t n = samplesPerUnit;
    if (col < 0 || col >= width || row < 0 || row >= height || i < 0 || i >= CELL_UNITS || j < 0 ||
        j >= CELL_UNITS || m < 0 || m >= n || e < 0 || e >= n)
        return false;
    const size_t c = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col);
    // A map filled by hand (not read) is checked here instead.
    if (squareIndex.size() != static_cast<size_t>(cellCount()) * SQUARES_PER_CELL || firstSquare.size() <= c)
        return false;
    const uint8_t k = squareIndex[(c * CELL_UNITS + static_cast<size_t>(j)) * CELL_UNITS + static_cast<size_t>(i)];
    if (k == 0)
        return false;
    // Undoes the numbering of fill: first block 7 and rank 3 give block 9. With n = 2, e = 1 and m
    // = 0 the sample is at (9 * 2 + 1) * 2 + 0 = 38, the third of that block's four.
    const int64_t a = int64_t {firstSquare[c]} + k - 1;
    const int64_t at = (a * n + e) * n + m;
    if (a < 0 || at >= static_cast<int64_t>(samples.size()))
        return false;
    const int16_t stored = samples[static_cast<size_t>(at)];
    // Heights below the marker count as no hit too, as in fill's hit count; heightOut is left
    // untouched on every false return.
    if (stored <= NO_HIT)
        return false;
    heightOut = static_cast<float>(stored) / HEIGHT_SCALE;
    return true;
}

int16_t RainMapGrid::storedHeight(float heightUnits)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(heightUnits))
        return NO_HIT;
    // Truncation loses less than 1/32 unit: 1.99 becomes 63 and reads back as 1.96875. The clamp
    // must precede the cast, as an out-of-range conversion is undefined; 1100 units scale to 35200
    // and are stored as 32767.
    const float scaled = std::trunc(heightUnits * HEIGHT_SCALE);
    constexpr float low = std::numeric_limits<int16_t>::min();
    constexpr float high = std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(std::clamp(scaled, low, high));
}

} // namespace kv
