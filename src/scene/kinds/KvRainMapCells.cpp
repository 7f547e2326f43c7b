// The rain map's cells around the camera: which cells the field holds this
// frame, which slot keeps each cell's drop mesh, and the drops of a cell.
#include "scene/kinds/KvRainMapData.h"

#include "core/util/Random.h"
#include "core/volume/IntersectionOBBox.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kv {
namespace {

// A field wider than this would only cost slots: the drops fall off to
// nothing long before.
constexpr int32_t RAIN_FIELD_SIDE_LIMIT = 64;
// Camera positions further out than this many cells are as good as anywhere
// outside the map.
constexpr float RAIN_CELL_INDEX_LIMIT = 1.0e8f;

int32_t rainFieldSide(int32_t side)
{
    return std::clamp(side, 0, RAIN_FIELD_SIDE_LIMIT);
}

int32_t rainCellIndex(float offset)
{
    if (!std::isfinite(offset))
        return -static_cast<int32_t>(RAIN_CELL_INDEX_LIMIT);
    // Truncated toward zero: a point just before the map lies in cell 0.
    return static_cast<int32_t>(std::clamp(offset * 0.1f, -RAIN_CELL_INDEX_LIMIT, RAIN_CELL_INDEX_LIMIT));
}

void rainTakeCell(RainCellSlot& slot, const RainCellRef& cell)
{
    slot.col = cell.col;
    slot.row = cell.row;
    slot.distance = cell.distance;
    slot.flags = (slot.flags | RAIN_SLOT_ASSIGNED) & ~uint32_t {RAIN_SLOT_VISIBLE};
    if (cell.visible)
        slot.flags |= RAIN_SLOT_VISIBLE;
}

} // namespace

int32_t RainSettings::slotCount() const
{
    return (2 * rainFieldSide(rainmap_field_x) + 1) * (2 * rainFieldSide(rainmap_field_z) + 1);
}

void RainCellSlot::release()
{
    mesh.reset(); // the mesh's buffer goes with it
    col = -1;
    row = -1;
    flags = 0;
}

float rainDrawFactor(bool drops, float distance, float minPower, float intensity)
{
    const float base = drops ? (minPower - distance) * (minPower - distance) : minPower - distance * distance;
    return base * intensity;
}

// k triangles (at most one per drop), not 2k: two triangles make a drop, so
// even the nearest cell draws the first half of its shuffled drops, and a
// farther one fewer; the drops' density in the setups is made for that.
int32_t rainDrawTriangles(int32_t vertexCount, float factor)
{
    const int32_t drops = std::max(vertexCount, 0) / KvRainMapData::VERTICES_PER_DROP;
    const double wanted = static_cast<double>(drops) * static_cast<double>(factor);
    if (!(wanted >= 1.0))
        return 0;
    return static_cast<int32_t>(std::min(wanted, static_cast<double>(drops)));
}

void RainMapGrid::cellAt(const Vector3& position, int32_t& col, int32_t& row) const
{
    col = rainCellIndex(position.x - origin.x);
    row = rainCellIndex(position.z - origin.z);
}

bool RainMapGrid::isCellVisible(int32_t col, int32_t row, const Intersection& frustum) const
{
    if (col < 0 || col >= width || row < 0 || row >= height)
        return false;
    const size_t c = static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col);
    if (c >= hitCount.size() || hitCount[c] <= 0)
        return false;
    constexpr float half = CELL_UNITS * 0.5f;
    constexpr float reach = 50.0f;
    const Vector3 centre {origin.x + static_cast<float>(CELL_UNITS * col) + half, origin.y + reach,
        origin.z + static_cast<float>(CELL_UNITS * row) + half};
    IntersectionOBBox box;
    box.setPoseScaled(PoseMatrix::translation(centre), Vector3 {half, reach, half});
    return frustum.intersects(box);
}

void KvRainMapData::gatherVisibleCells(const Vector3& camera, const Intersection* frustum,
    const RainSettings& settings)
{
    visibleCells.clear();
    int32_t col0 = 0;
    int32_t row0 = 0;
    grid.cellAt(camera, col0, row0);
    const int32_t fx = rainFieldSide(settings.rainmap_field_x);
    const int32_t fz = rainFieldSide(settings.rainmap_field_z);
    const float corner = std::sqrt(static_cast<float>(fx * fx + fz * fz));
    for (int32_t col = col0 - fx; col <= col0 + fx; ++col) {
        for (int32_t row = row0 - fz; row <= row0 + fz; ++row) {
            if (col < 0 || col >= grid.width || row < 0 || row >= grid.height)
                continue;
            const int32_t dx = col - col0;
            const int32_t dz = row - row0;
            RainCellRef cell;
            cell.col = col;
            cell.row = row;
            cell.distance = corner > 0.0f ? std::sqrt(static_cast<float>(dx * dx + dz * dz)) / corner : 0.0f;
            cell.visible = frustum && grid.isCellVisible(col, row, *frustum);
            visibleCells.push_back(cell);
        }
    }
}

void KvRainMapData::assignCellSlots(const RainSettings& settings)
{
    cellSlots.resize(static_cast<size_t>(settings.slotCount()));
    for (RainCellSlot& slot : cellSlots)
        slot.flags &= ~uint32_t {RAIN_SLOT_ASSIGNED};
    // Cells that keep their slot keep their mesh.
    for (size_t i = 0; i < visibleCells.size();) {
        const RainCellRef cell = visibleCells[i];
        const auto kept = std::find_if(cellSlots.begin(), cellSlots.end(),
            [&](const RainCellSlot& slot) { return slot.col == cell.col && slot.row == cell.row; });
        if (kept == cellSlots.end()) {
            ++i;
            continue;
        }
        rainTakeCell(*kept, cell);
        visibleCells[i] = visibleCells.back();
        visibleCells.pop_back();
    }
    // Cells that enter the field take the slots of those that left it.
    while (!visibleCells.empty()) {
        const RainCellRef cell = visibleCells.front();
        const auto free = std::find_if(cellSlots.begin(), cellSlots.end(),
            [](const RainCellSlot& slot) { return (slot.flags & RAIN_SLOT_ASSIGNED) == 0; });
        if (free == cellSlots.end())
            break;
        free->release();
        rainTakeCell(*free, cell);
        visibleCells.front() = visibleCells.back();
        visibleCells.pop_back();
    }
    visibleCells.clear();
}

void KvRainMapData::fillCellMesh(RainCellSlot& slot) const
{
    slot.mesh = std::make_unique<RainDropMesh>();
    const bool onGrid = slot.col >= 0 && slot.col < grid.width && slot.row >= 0 && slot.row < grid.height;
    const size_t c = onGrid ? static_cast<size_t>(slot.row) * static_cast<size_t>(grid.width) + static_cast<size_t>(slot.col) : 0;
    const int32_t hits = onGrid && c < grid.hitCount.size() ? std::max(grid.hitCount[c], 0) : 0;
    // The loops run at the setup's density while the samples are read at
    // the map's; the readers make them equal, and a cell never takes more
    // drops than its hits.
    const int32_t n = std::clamp(setup.samplesPerUnit, 0, RainSetup::MAX_SAMPLES_PER_UNIT);
    const int32_t variants = std::max(setup.dropVariants, 1);
    const float columns = static_cast<float>(std::max(setup.textureColumns, 1));
    const float nf = static_cast<float>(std::max(n, 1));
    std::vector<RainDropMesh::Vertex> vertices;
    vertices.reserve(static_cast<size_t>(hits) * VERTICES_PER_DROP);
    int32_t drops = 0;
    for (int32_t m = 0; m < n && drops < hits; ++m) {
        for (int32_t e = 0; e < n && drops < hits; ++e) {
            for (int32_t i = 0; i < RainMapGrid::CELL_UNITS && drops < hits; ++i) {
                for (int32_t j = 0; j < RainMapGrid::CELL_UNITS && drops < hits; ++j) {
                    float h = 0.0f;
                    if (!grid.sampleAt(slot.col, slot.row, i, j, m, e, h))
                        continue;
                    const float r1 = static_cast<float>(randomUnit());
                    const float r2 = static_cast<float>(randomUnit());
                    const float r3 = static_cast<float>(randomUnit());
                    const float r4 = static_cast<float>(randomUnit());
                    const float x = grid.origin.x + static_cast<float>(RainMapGrid::CELL_UNITS * slot.col + i) +
                        (static_cast<float>(m) + r1 - 0.5f) / nf;
                    const float z = grid.origin.z + static_cast<float>(RainMapGrid::CELL_UNITS * slot.row + j) +
                        (static_cast<float>(e) + r2 - 0.5f) / nf;
                    const float s = setup.dropScaleMin + (setup.dropScaleMax - setup.dropScaleMin) * r3;
                    const float fall = static_cast<float>(setup.dropLength) + static_cast<float>(setup.dropSpeed) * s;
                    const float phase = r4 * fall;
                    const int32_t variant = randomInt() % variants;
                    const float u0 = static_cast<float>(variant) / columns;
                    const float u1 = static_cast<float>(variant + 1) / columns;
                    constexpr float corners[VERTICES_PER_DROP][2] = {{-0.5f, 1.0f}, {-0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}};
                    for (int32_t k = 0; k < VERTICES_PER_DROP; ++k) {
                        RainDropMesh::Vertex v {};
                        v.position = {x, h, z};
                        v.normal = {phase, 1.0f, 0.0f};
                        v.texCoord0 = {corners[k][0], corners[k][1]};
                        v.lightmapTexCoord = {k < 2 ? u0 : u1, fall};
                        vertices.push_back(v);
                    }
                    ++drops;
                }
            }
        }
    }
    if (drops == 0 || !slot.mesh->resize(drops * VERTICES_PER_DROP))
        return;
    std::copy(vertices.begin(), vertices.end(), &(*slot.mesh)[0]);
    // Shuffled once, so that any leading part of the index list shows a
    // random part of the cell.
    for (int32_t k = 0; k < drops; ++k) {
        const int32_t a = randomInt() % drops;
        const int32_t b = randomInt() % drops;
        if (a == b)
            continue;
        for (int32_t v = 0; v < VERTICES_PER_DROP; ++v)
            std::swap((*slot.mesh)[a * VERTICES_PER_DROP + v], (*slot.mesh)[b * VERTICES_PER_DROP + v]);
    }
}

bool KvRainMapData::buildCellMesh(RainCellSlot& slot) const
{
    if (!device_.device)
        return false;
    if (!slot.mesh)
        fillCellMesh(slot);
    return KvMeshStream::allocateGPU(*slot.mesh, device_, 0);
}

} // namespace kv
