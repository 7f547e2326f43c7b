/*
 * Loads, checks and saves the two halves of a rain map and owns the index buffer its drop meshes
 * share. Both halves come in through read(), which clears first and then fills either the name and
 * setup or the grid. The header has to be read before the map, because the densities are compared
 * only once a header is there, and before allocateBuffers(), which sizes the buffer from the
 * setup. The bits in flags_ record which steps have been done; clearing keeps the header's bit
 * along with the setup.
 */
#include "scene/kinds/KvRainMapData.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/util/StringUtils.h"
#include "render/device/mesh/BufferDevice.h"

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

constexpr const char* RAIN_HEADER_RECORD = "rain map header";

bool rainTextTerminated(const char* field, size_t capacity)
{
    return std::memchr(field, '\0', capacity) != nullptr;
}

} // namespace

KvRainMapData::KvRainMapData(std::string_view name) : indexBuffer_(platform::GFX_USAGE_WRITEONLY)
{
    setName(name);
    setup.setDefaults();
}

KvRainMapData::~KvRainMapData() = default;

void KvRainMapData::setName(std::string_view name)
{
    copyString128(name_, name);
}

int32_t KvRainMapData::create(DataStream& stream, std::unique_ptr<KvRainMapData>& out)
{
    auto created = std::make_unique<KvRainMapData>();
    const int32_t result = created->read(stream, true);
    // A failed read also empties `out`, so a map it held before is gone.
    out = result >= 0 ? std::move(created) : nullptr;
    return result;
}

int32_t KvRainMapData::write(DataStream& stream, bool header) const
{
    if (!header)
        return grid.write(stream);
    FieldWriter out(stream);
    const uint16_t length = static_cast<uint16_t>(std::strlen(name_));
    out(length).bytes(name_, length)(setup);
    return out.result();
}

int32_t KvRainMapData::read(DataStream& stream, bool header)
{
    // Runs before anything is read, so even a failed read leaves the old map and its device
    // buffers dropped.
    clear();
    int32_t result = header ? readHeader(stream) : grid.read(stream);
    // The drops' index buffer is sized by the header's samples per unit and
    // a cell's drops by the map's: a map of another density would draw past
    // the buffer, or address past its samples.
    if (!header && result >= 0 && (flags_ & RAIN_MAP_HEADER) != 0 && grid.samplesPerUnit != setup.samplesPerUnit) {
        logger().error("Can't read rain map [%s]: its map has %i samples per unit, its header %i",
                       name_, grid.samplesPerUnit, setup.samplesPerUnit);
        // The grid is already filled when the mismatch shows, so it is emptied again and
        // RAIN_MAP_READ stays unset.
        grid.clear();
        result = -1;
    }
    if (result >= 0)
        flags_ |= RAIN_MAP_READ;
    return result;
}

int32_t KvRainMapData::readHeader(DataStream& stream)
{
    FieldReader in(stream, RAIN_HEADER_RECORD);
    uint16_t length = 0;
    in(length);
    if (in.failed())
        return in.result();
    // Checked before the characters are read into the fixed array: 127 still leaves room for the
    // terminating zero, 128 would not.
    if (length >= NAME_CAPACITY) {
        logger().error("Can't read %s: name of %i characters is longer than %i", RAIN_HEADER_RECORD,
                       static_cast<int32_t>(length), NAME_CAPACITY - 1);
        return -1;
    }
    // Name and setup are read into locals, so a refused header leaves the members as they were.
    char stored[NAME_CAPACITY] = {};
    RainSetup read;
    in.bytes(stored, length)(read);
    if (in.failed())
        return in.result();
    if (read.samplesPerUnit < RainSetup::MIN_SAMPLES_PER_UNIT || read.samplesPerUnit > RainSetup::MAX_SAMPLES_PER_UNIT) {
        logger().error("Can't read %s [%s]: %i samples per unit outside 1..12", RAIN_HEADER_RECORD, stored,
                       read.samplesPerUnit);
        return -1;
    }
    // The drops pick a variant modulo their count, a texture column by
    // dividing by the columns, and scale by one over their length.
    if (read.dropVariants < 1 || read.textureColumns < 1 || read.dropLength == 0) {
        logger().error("Can't read %s [%s]: %i drop variants, %i texture columns, drop length %i (each at least 1)",
                       RAIN_HEADER_RECORD, stored, read.dropVariants, read.textureColumns, read.dropLength);
        return -1;
    }
    if (!rainTextTerminated(read.dropTexture, sizeof read.dropTexture) ||
        !rainTextTerminated(read.rippleTexture, sizeof read.rippleTexture)) {
        logger().error("Can't read %s [%s]: texture name not terminated", RAIN_HEADER_RECORD, stored);
        return -1;
    }
    // The name ends at its first zero, as the field would end it.
    std::memcpy(name_, stored, sizeof name_);
    setup = read;
    flags_ |= RAIN_MAP_HEADER;
    return in.result();
}

int32_t KvRainMapData::readData(DataStream& stream, int32_t mode)
{
    (void)mode;
    return read(stream, false);
}

bool KvRainMapData::allocate(const char* name)
{
    (void)name;
    return allocateBuffers(&device_);
}

void KvRainMapData::deallocate(int32_t mode)
{
    (void)mode;
    // Tested here because deallocateBuffers() logs an error when nothing is allocated.
    if ((flags_ & RAIN_MAP_DEVICE) != 0)
        (void)deallocateBuffers();
}

void KvRainMapData::clear()
{
    // Has to come before the slots go, since it walks them to release their meshes' buffers.
    if ((flags_ & RAIN_MAP_DEVICE) != 0)
        (void)deallocateBuffers();
    grid.clear();
    for (RainCellSlot& slot : cellSlots)
        slot.release();
    // Swapping with an empty vector gives the memory back, which clear() on the vector need not
    // do.
    std::vector<RainCellSlot>().swap(cellSlots);
    flags_ &= ~uint32_t {RAIN_MAP_READ};
}

std::vector<uint32_t> KvRainMapData::dropIndices(int32_t samplesPerUnit)
{
    // At the limit of 12 a cell has 100 x 12 x 12 = 14400 quads, so 57600 vertices, which 16-bit
    // indices can still address.
    const int32_t n = std::clamp(samplesPerUnit, 0, RainSetup::MAX_SAMPLES_PER_UNIT);
    const uint32_t quads = static_cast<uint32_t>(RainMapGrid::SQUARES_PER_CELL * n * n);
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(quads) * INDICES_PER_DROP);
    for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t v = q * VERTICES_PER_DROP;
        // Quad 1 gives 4, 5, 6 and 7, 4, 6: two triangles sharing the edge from 4 to 6.
        indices.insert(indices.end(), {v, v + 1, v + 2, v + 3, v, v + 2});
    }
    return indices;
}

bool KvRainMapData::allocateBuffers(const BufferDevice* device)
{
    if ((flags_ & RAIN_MAP_DEVICE) != 0)
        return logger().error("Can't twice allocate rain map [%s] buffer.", name_);
    if (!device || !device->device)
        return false;
    // Set before the buffer exists, because deallocateBuffers() on the failure paths below does
    // its work only with this bit set, and clears it again.
    flags_ |= RAIN_MAP_DEVICE;
    const std::vector<uint32_t> indices = dropIndices(setup.samplesPerUnit);
    if (indices.empty() || !indexBuffer_.allocate(*device, static_cast<int32_t>(indices.size()))) {
        (void)deallocateBuffers();
        return logger().error("Can't allocate rain map index buffer");
    }
    if (!indexBuffer_.upload(indices.data(), 0)) {
        (void)deallocateBuffers();
        return logger().error("Can't fill rain map [%s] index buffer", name_);
    }
    return true;
}

bool KvRainMapData::deallocateBuffers()
{
    if ((flags_ & RAIN_MAP_DEVICE) == 0)
        return logger().resourceError("Can't deallocate rain map [%s]: Allocate first", name_);
    // A cell mesh keeps its drops and makes its buffer again when drawn.
    for (RainCellSlot& slot : cellSlots)
        if (slot.mesh)
            (void)slot.mesh->releaseBuffer();
    (void)indexBuffer_.release();
    flags_ &= ~uint32_t {RAIN_MAP_DEVICE};
    return true;
}

} // namespace kv
