/*
 * Implements the format-independent half of a mesh stream on top of virtual methods that supply
 * the records. Component access goes from the typed set, get and equal through setRaw and getRaw
 * to pointer, which computes the address from the format's stride and offset. The chunk functions
 * handle an 8-byte header and leave the rest to readBody and writeBody. For the device,
 * allocateGPU creates the vertex buffer first and then uploads, with the fallback layout on the
 * fixed pipeline.
 */
#include "render/device/mesh/KvMeshStream.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "render/device/mesh/KvMeshStreamFormats.h"

#include <bit>
#include <cstring>

namespace kv {

KvMeshStream::~KvMeshStream()
{
    (void)releaseBuffer();
}

bool KvMeshStream::releaseBuffer()
{
    // Cleared whether or not a buffer exists, so gpuAllocated stays false until allocateGPU
    // succeeds again.
    allocated_ = false;
    return vertexBuffer_.release();
}

uint8_t* KvMeshStream::pointer(int32_t index, VertexComponent component)
{
    if (!has(component))
        return nullptr;
    // Widened before multiplying so that large streams do not overflow 32 bits. With stride 32 and
    // offset 12, index 3 lands at byte 3 * 32 + 12 = 108.
    return data() + static_cast<ptrdiff_t>(index) * stride() + format().offset(component);
}

const uint8_t* KvMeshStream::pointer(int32_t index, VertexComponent component) const
{
    if (!has(component))
        return nullptr;
    return data() + static_cast<ptrdiff_t>(index) * stride() + format().offset(component);
}

template <typename T>
void KvMeshStream::setRaw(int32_t index, VertexComponent component, const T& value)
{
    // The size check keeps a value from spilling into the neighbouring component; on a mismatch
    // the pointer is null and nothing is written. It compares sizes alone, so types of equal size
    // are not told apart.
    uint8_t* at = vertexComponentSize(component) == static_cast<int32_t>(sizeof(T)) ? pointer(index, component)
                                                                                    : nullptr;
    if (at)
        std::memcpy(at, &value, sizeof(T));
}

template <typename T>
bool KvMeshStream::getRaw(int32_t index, VertexComponent component, T& value) const
{
    const uint8_t* at = vertexComponentSize(component) == static_cast<int32_t>(sizeof(T))
        ? pointer(index, component)
        : nullptr;
    if (!at)
        return false;
    // Copied bytewise because a component's address need not be aligned for T.
    std::memcpy(&value, at, sizeof(T));
    return true;
}

void KvMeshStream::set(int32_t index, VertexComponent component, const Vector3& value)
{
    setRaw(index, component, value);
}

void KvMeshStream::set(int32_t index, VertexComponent component, const VertexUV& value)
{
    setRaw(index, component, value);
}

void KvMeshStream::set(int32_t index, VertexComponent component, const VertexWeights& value)
{
    setRaw(index, component, value);
}

void KvMeshStream::set(int32_t index, VertexComponent component, uint32_t value)
{
    setRaw(index, component, value);
}

bool KvMeshStream::get(int32_t index, VertexComponent component, Vector3& value) const
{
    return getRaw(index, component, value);
}

bool KvMeshStream::get(int32_t index, VertexComponent component, VertexUV& value) const
{
    return getRaw(index, component, value);
}

bool KvMeshStream::get(int32_t index, VertexComponent component, VertexWeights& value) const
{
    return getRaw(index, component, value);
}

bool KvMeshStream::get(int32_t index, VertexComponent component, uint32_t& value) const
{
    return getRaw(index, component, value);
}

bool KvMeshStream::equal(int32_t index, VertexComponent component, const Vector3& value) const
{
    Vector3 stored;
    if (!get(index, component, stored))
        return false;
    const double dx = static_cast<double>(stored.x) - static_cast<double>(value.x);
    const double dy = static_cast<double>(stored.y) - static_cast<double>(value.y);
    const double dz = static_cast<double>(stored.z) - static_cast<double>(value.z);
    // The limit applies to the squared distance: a difference of 0.003 on one axis gives 0.000009
    // and counts as equal, 0.004 gives 0.000016 and does not.
    return dx * dx + dy * dy + dz * dz < 0.00001;
}

bool KvMeshStream::equal(int32_t index, VertexComponent component, const VertexUV& value) const
{
    VertexUV stored;
    // Comparing bits also makes a NaN equal to a NaN of the same pattern, unlike ==.
    return get(index, component, stored) && std::memcmp(&stored, &value, sizeof(VertexUV)) == 0;
}

bool KvMeshStream::equal(int32_t index, VertexComponent component, const VertexWeights& value) const
{
    VertexWeights stored;
    return get(index, component, stored) && std::memcmp(&stored, &value, sizeof(VertexWeights)) == 0;
}

bool KvMeshStream::equal(int32_t index, VertexComponent component, uint32_t value) const
{
    uint32_t stored = 0;
    return get(index, component, stored) && stored == value;
}

namespace {

template <typename Stream>
std::unique_ptr<KvMeshStream> makeStream(int32_t count)
{
    auto stream = std::make_unique<Stream>();
    // Resized through the concrete type, since KvMeshStream itself declares no resize.
    if (!stream->resize(count))
        return nullptr;
    return stream;
}

// Read and written as raw bytes, so the order and size of the members are the stored layout.
struct ChunkHeader {
    uint32_t magic = 0;
    uint32_t formatId = 0;
};
static_assert(sizeof(ChunkHeader) == 8);

// The header's bytes read, or negative: a read error as it came, -1 for a
// header cut short.
int32_t readHeader(DataStream& data, ChunkHeader& header)
{
    const int32_t read = data.read(&header, static_cast<int32_t>(sizeof(header)));
    if (read < 0)
        return read;
    return read == static_cast<int32_t>(sizeof(header)) ? read : -1;
}

} // namespace

std::unique_ptr<KvMeshStream> KvMeshStream::create(int32_t formatId, int32_t count)
{
    switch (formatId) {
// Expands to one case per entry of the format list, so a format added there needs its
// KvMeshStream_ class but no edit here.
#define KV_CREATE_STREAM(id, suffix)                                                                                \
    case id: return makeStream<KvMeshStream_##suffix>(count);
        KV_VERTEX_FORMAT_LIST(KV_CREATE_STREAM)
#undef KV_CREATE_STREAM
    default: return nullptr;
    }
}

int32_t KvMeshStream::readChunk(KvMeshStream& stream, DataStream& data)
{
    ChunkHeader header;
    const int32_t headerRead = readHeader(data, header);
    if (headerRead < 0)
        return headerRead;
    // Checked before readBody, so a chunk of another format leaves the records alone, though the
    // header's bytes are already consumed.
    if (header.magic != CHUNK_MAGIC || header.formatId != static_cast<uint32_t>(stream.formatId()))
        return -1;
    const int32_t bodyRead = stream.readBody(data);
    // Ten vertices of 32 bytes give 8 + (4 + 320) = 332.
    return bodyRead < 0 ? bodyRead : headerRead + bodyRead;
}

int32_t KvMeshStream::readNewChunk(DataStream& data, std::unique_ptr<KvMeshStream>& stream)
{
    stream.reset();
    ChunkHeader header;
    const int32_t headerRead = readHeader(data, header);
    if (headerRead < 0)
        return headerRead;
    // Compared unsigned and before the cast to int32_t, so an id such as 0xFFFFFFFF is refused
    // instead of turning into -1.
    if (header.magic != CHUNK_MAGIC || header.formatId >= static_cast<uint32_t>(VERTEX_FORMAT_COUNT))
        return -1;
    // Made empty, as readBody takes the vertex count from the data.
    std::unique_ptr<KvMeshStream> made = create(static_cast<int32_t>(header.formatId), 0);
    if (!made)
        return -1;
    const int32_t bodyRead = made->readBody(data);
    if (bodyRead < 0)
        return bodyRead;
    // Handed over only now, so a stream whose body fails to read is freed with made and the caller
    // is left with null.
    stream = std::move(made);
    return headerRead + bodyRead;
}

int32_t KvMeshStream::writeChunk(const KvMeshStream& stream, DataStream& data)
{
    const ChunkHeader header {CHUNK_MAGIC, static_cast<uint32_t>(stream.formatId())};
    const int32_t headerWritten = data.write(&header, static_cast<int32_t>(sizeof(header)));
    if (headerWritten < 0)
        return headerWritten;
    // If this fails, the header has already been written to data and is not taken back.
    const int32_t bodyWritten = stream.writeBody(data);
    return bodyWritten < 0 ? bodyWritten : headerWritten + bodyWritten;
}

void KvMeshStream::copyVerticesTo(const KvMeshStream& source, KvMeshStream& target)
{
    const int32_t count = std::min(source.count(), target.count());
    // The shorter stride bounds the copy on both sides: from 48 to 32 bytes, each vertex passes on
    // its first 32. The result is meaningful only when both formats lay out those bytes alike.
    const int32_t head = std::min(source.stride(), target.stride());
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(target.data() + static_cast<ptrdiff_t>(i) * target.stride(),
            source.data() + static_cast<ptrdiff_t>(i) * source.stride(), static_cast<size_t>(head));
    }
}

bool KvMeshStream::allocateBuffer(const KvMeshStream& stream, DXVertexBuffer& buffer, const BufferDevice& device,
    uint32_t usageFlags)
{
    int32_t id = stream.formatId();
    int32_t stride = stream.stride();
    const int32_t fallback = stream.format().fallback;
    // Id and stride switch together; upload later recognises the shortened layout by the id stored
    // in the buffer.
    if (device.fixedPipeline && fallback != id) {
        id = fallback;
        stride = vertexFormat(fallback).stride;
    }
    return buffer.allocate(device, stream.count(), stride, id, usageFlags);
}

bool KvMeshStream::upload(KvMeshStream& stream, uint32_t lockFlags)
{
    DXVertexBuffer& buffer = stream.vertexBuffer_;
    // With the same layout one copy is enough. It moves the buffer's size, not the stream's, so
    // the stream must still hold at least the vertices it had at allocation.
    if (stream.formatId() == buffer.declaration())
        return buffer.upload(stream.data(), lockFlags);
    auto* target = static_cast<uint8_t*>(buffer.lock(lockFlags));
    if (!target)
        return false;
    const int32_t head = buffer.stride();
    // Vertices appended since the allocation have no room in the buffer and are left out.
    const int32_t count = std::min(stream.count(), buffer.vertexCount());
    for (int32_t i = 0; i < count; ++i) {
        std::memcpy(target + static_cast<ptrdiff_t>(i) * head,
            stream.data() + static_cast<ptrdiff_t>(i) * stream.stride(), static_cast<size_t>(head));
    }
    buffer.unlock();
    return true;
}

bool KvMeshStream::allocateGPU(KvMeshStream& stream, const BufferDevice& device, uint32_t usageFlags)
{
    // A zero-length buffer would be refused by the device, while an empty
    // stream is valid data: it simply has nothing to draw.
    if (stream.count() == 0)
        return true;
    if (!allocateBuffer(stream, stream.vertexBuffer_, device, usageFlags))
        return logger().systemError("D3DSTREAM: Can't allocate mesh");
    // A buffer that was never filled is of no use to a draw, so a failed upload drops it again.
    if (!upload(stream, 0)) {
        (void)stream.releaseBuffer();
        return logger().systemError("D3DSTREAM: Can't update mesh data to GPU");
    }
    // Set last, so the flag is raised only once the buffer both exists and holds the records.
    stream.allocated_ = true;
    return true;
}

} // namespace kv
