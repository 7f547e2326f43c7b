// A scene's rain map resource, named after its scene: the ".rain" header
// (the name and the RainSetup) and the ".raindata" map (RainMapGrid), with
// the device data the drops draw with, one 16-bit index buffer shared by the
// drop meshes of every cell.
//
// The ".rain" file: uint16 name length n (at most 127), the n characters
// without a terminator, then the 372 bytes of the setup. A setup whose
// samples per unit lie outside 1..12, or whose texture names are not
// terminated in their fields, is refused. A map made for another setup may
// sample at another N than its header; it is read as it is, and whoever
// builds drops from it sizes a cell by its hitCount, which the map's reader
// has checked against the cell's samples.
#pragma once

#include "core/resource/ResourceData.h"
#include "render/device/mesh/BufferDevice.h"
#include "render/device/mesh/DXIndexBuffer.h"
#include "scene/kinds/RainCells.h"
#include "scene/kinds/RainMapGrid.h"
#include "scene/kinds/RainSetup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Intersection;
class RainMapTracer;
class RainTraceTarget;

// What the generator needs of a scene: its name (the map's file name), the
// box around its models, the target it is drawn into and the folders the
// map and the inspection pictures go to.
struct RainMapScene {
    std::string name;
    Vector3 low;
    Vector3 high;
    RainTraceTarget* target = nullptr;
    // Where the ".raindata" goes (its folder).
    std::string dataFolder;
    // Where rendered segments are saved for inspection; empty: nowhere.
    std::string inspectionFolder;
};

enum RainMapFlag : uint32_t {
    // A header or a map has been read and not cleared since.
    RAIN_MAP_READ = 0x2,
    // The index buffer is allocated.
    RAIN_MAP_DEVICE = 0x4,
    // The header has been read: a map read after it must match its density.
    RAIN_MAP_HEADER = 0x8,
};

class KvRainMapData final : public ResourceData {
public:
    static constexpr int32_t NAME_CAPACITY = 128;
    // A cell holds at most 100 x N x N drops of four vertices, two triangles.
    static constexpr int32_t INDICES_PER_DROP = 6;
    static constexpr int32_t VERTICES_PER_DROP = 4;

    explicit KvRainMapData(std::string_view name = {});
    ~KvRainMapData() override;
    KvRainMapData(const KvRainMapData&) = delete;
    KvRainMapData& operator=(const KvRainMapData&) = delete;

    // The header reader of the rain kind: a new map read from a ".rain" file.
    [[nodiscard]] static int32_t create(DataStream& stream, std::unique_ptr<KvRainMapData>& out);

    // header true moves the ".rain" form, false the ".raindata" form; bytes
    // moved or the first negative result (a refusal is logged).
    [[nodiscard]] int32_t write(DataStream& stream, bool header) const;
    [[nodiscard]] int32_t read(DataStream& stream, bool header);
    // The data reader: clears, then reads the map.
    [[nodiscard]] int32_t readData(DataStream& stream, int32_t mode) override;
    void releaseData() override { clear(); }
    // The entry's allocation: the index buffer on the device last given by
    // useDevice (none: false, silently).
    [[nodiscard]] bool allocate(const char* name) override;
    void deallocate(int32_t mode) override;
    // The device the next allocation makes its buffers on.
    void useDevice(const BufferDevice& device) { device_ = device; }
    const BufferDevice& device() const { return device_; }

    // Drops the map, the device data and the cell slots; the name, the
    // setup and the visible-cell list stay.
    void clear();

    // Creates the index buffer for the setup's samples per unit and fills
    // it; false without a device (silently), when already allocated or when
    // the buffer cannot be had (both logged).
    [[nodiscard]] bool allocateBuffers(const BufferDevice* device);
    // Releases it and the cell meshes' device buffers (the meshes keep
    // their drops); false (logged) when nothing was allocated.
    bool deallocateBuffers();

    // ---- the cells the scene rain draws (KvRainMapCells.cpp)
    // The field of cells around `camera` that lie on the map, each with its
    // distance and whether its box meets `frustum` (none: no cell visible).
    void gatherVisibleCells(const Vector3& camera, const Intersection* frustum, const RainSettings& settings);
    // Gives every gathered cell a slot: the slot that holds it already, else
    // the first slot not taken this frame (its old mesh destroyed). The
    // slots number the field's cells; the gathered list is used up.
    void assignCellSlots(const RainSettings& settings);
    // The drops of the slot's cell into a new mesh: one per sample that met
    // geometry, in random order, never more than 4 x the cell's hitCount
    // vertices. The mesh of a slot outside the grid is empty.
    void fillCellMesh(RainCellSlot& slot) const;
    // The slot's mesh made when missing and given its device buffer; false
    // without a device or when the buffer cannot be made.
    [[nodiscard]] bool buildCellMesh(RainCellSlot& slot) const;

    std::vector<RainCellSlot> cellSlots;
    std::vector<RainCellRef> visibleCells;

    // The indices of the drop quads of one cell: six per quad of four
    // consecutive vertices, 100 x N x N quads.
    static std::vector<uint32_t> dropIndices(int32_t samplesPerUnit);

    // Computes the map of `data` by drawing `scene` from above, samples it,
    // and refuses to write it as the scene's ".raindata" (the engine writes
    // no data files): false, after the whole generation has been logged,
    // and false (logged) when the scene's bounds are empty within the
    // setup's box or a step fails. The map is cleared again; the header
    // stays.
    [[nodiscard]] static bool generate(KvRainMapData& data, const RainMapScene& scene);
    // The grid of the area min..max (whole cells of 10 units around its
    // centre) filled from the tracer's images at the setup's density.
    [[nodiscard]] static bool importTracer(KvRainMapData& data, const Vector3& min, const Vector3& max,
                                           const RainMapTracer& tracer);

    const char* name() const { return name_; }
    void setName(std::string_view name);
    uint32_t flags() const { return flags_; }
    const DXIndexBuffer& indexBuffer() const { return indexBuffer_; }

    RainSetup setup;
    RainMapGrid grid;

private:
    [[nodiscard]] int32_t readHeader(DataStream& stream);

    DXIndexBuffer indexBuffer_;
    BufferDevice device_;
    char name_[NAME_CAPACITY] = {};
    uint32_t flags_ = 0;
};

} // namespace kv
