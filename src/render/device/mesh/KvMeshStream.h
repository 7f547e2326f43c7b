// A mesh stream: a growable array of vertices of one of the 49 formats, with
// the vertex buffer that holds its copy on the device. Code that does not
// know the format asks whether a component exists and reads, writes or
// compares it by vertex index, or handles the raw records with the stride.
//
// Streams are stored as chunks (inside model files, or alone as .kvms
// files), little-endian:
//   magic 0x89EFA012, format id (uint32), vertex count (int32), the records.
// The count and the records are the stream's body, the stored form of its
// record array. Readers take a chunk as outside input: a wrong magic or
// format, a negative count or one that runs past the data is refused with -1
// before anything is allocated.
#pragma once

#include "core/math/Vector3.h"
#include "render/device/mesh/DXVertexBuffer.h"
#include "render/device/mesh/VertexFormats.h"
#include "render/device/mesh/VertexRecords.h"

#include <cstdint>
#include <memory>

namespace kv {

class DataStream;

class KvMeshStream {
public:
    static constexpr uint32_t CHUNK_MAGIC = 0x89EFA012u;

    virtual ~KvMeshStream();
    KvMeshStream(const KvMeshStream&) = delete;
    KvMeshStream& operator=(const KvMeshStream&) = delete;

    // ---- the records
    virtual int32_t formatId() const = 0;
    virtual int32_t count() const = 0;
    virtual int32_t capacity() const = 0;
    int32_t stride() const { return format().stride; }
    int32_t bytes() const { return count() * stride(); }
    const VertexFormat& format() const { return vertexFormat(formatId()); }
    // Adds one zeroed vertex at the end: its index, or -1 (the stream
    // unchanged) when memory runs out.
    virtual int32_t append() = 0;
    // Frees the records; count and capacity become 0.
    virtual void clear() = 0;
    // The body: int32 count, then the records. Bytes moved, or negative.
    [[nodiscard]] virtual int32_t readBody(DataStream& stream) = 0;
    [[nodiscard]] virtual int32_t writeBody(DataStream& stream) const = 0;
    // Vertex 0; null when empty.
    virtual uint8_t* data() = 0;
    virtual const uint8_t* data() const = 0;

    // ---- components by vertex index (0 <= index < count, not checked). For
    // a component the format lacks: has is false, set and get do nothing
    // (get answers false), pointer is null and equal is false. Each typed
    // operation takes only the components of its type: Vector3 position,
    // normal, binormal; VertexUV the texture coordinates; VertexWeights the
    // blend weights; uint32_t the blend indices and the colour.
    bool has(VertexComponent component) const { return format().has(component); }
    uint8_t* pointer(int32_t index, VertexComponent component);
    const uint8_t* pointer(int32_t index, VertexComponent component) const;
    void set(int32_t index, VertexComponent component, const Vector3& value);
    void set(int32_t index, VertexComponent component, const VertexUV& value);
    void set(int32_t index, VertexComponent component, const VertexWeights& value);
    void set(int32_t index, VertexComponent component, uint32_t value);
    bool get(int32_t index, VertexComponent component, Vector3& value) const;
    bool get(int32_t index, VertexComponent component, VertexUV& value) const;
    bool get(int32_t index, VertexComponent component, VertexWeights& value) const;
    bool get(int32_t index, VertexComponent component, uint32_t& value) const;
    // Vectors are equal within a squared distance of 0.00001 (in double
    // precision); texture coordinates and weights bit for bit, so 0.0 and
    // -0.0 differ; indices and colours as 32-bit values.
    bool equal(int32_t index, VertexComponent component, const Vector3& value) const;
    bool equal(int32_t index, VertexComponent component, const VertexUV& value) const;
    bool equal(int32_t index, VertexComponent component, const VertexWeights& value) const;
    bool equal(int32_t index, VertexComponent component, uint32_t value) const;

    // ---- the copy on the device
    bool gpuAllocated() const { return allocated_; }
    DXVertexBuffer& vertexBuffer() { return vertexBuffer_; }
    const DXVertexBuffer& vertexBuffer() const { return vertexBuffer_; }
    // Drops the device copy: clears the allocated flag, and unlocks and
    // releases the buffer; false when there was none.
    bool releaseBuffer();

    // ---- making streams and reading and writing chunks
    // A stream of the format with `count` zeroed vertices; null for an id
    // outside 0..48 or when memory runs out.
    static std::unique_ptr<KvMeshStream> create(int32_t formatId, int32_t count = 0);
    // Reads a chunk into `stream`, whose format it must have: 8 + body bytes,
    // or negative (-1 for a wrong magic or format; the stream untouched).
    [[nodiscard]] static int32_t readChunk(KvMeshStream& stream, DataStream& data);
    // Reads a chunk into a new stream of the chunk's format; `stream` is null
    // on any failure.
    [[nodiscard]] static int32_t readNewChunk(DataStream& data, std::unique_ptr<KvMeshStream>& stream);
    // Magic, format id, body: bytes written, or the first negative result.
    [[nodiscard]] static int32_t writeChunk(const KvMeshStream& stream, DataStream& data);
    // For each of the target's vertices, the first target-stride bytes of the
    // source's vertex of the same index: a full format into its fallback.
    static void copyVerticesTo(const KvMeshStream& source, KvMeshStream& target);

    // Creates the stream's device buffer in its own format, or on the fixed
    // pipeline in its fallback. `usageFlags`: DXVertexBuffer::FLAG_DYNAMIC.
    [[nodiscard]] static bool allocateBuffer(const KvMeshStream& stream, DXVertexBuffer& buffer,
        const BufferDevice& device, uint32_t usageFlags);
    // Copies the records into the device buffer: one block in the stream's
    // own format, the head of every record in its fallback.
    [[nodiscard]] static bool upload(KvMeshStream& stream, uint32_t lockFlags);
    // allocateBuffer, then upload, then the allocated flag; false (logged)
    // when either fails. A stream without vertices gets no buffer: true,
    // nothing to draw.
    [[nodiscard]] static bool allocateGPU(KvMeshStream& stream, const BufferDevice& device, uint32_t usageFlags);

protected:
    KvMeshStream() = default;

private:
    template <typename T>
    void setRaw(int32_t index, VertexComponent component, const T& value);
    template <typename T>
    bool getRaw(int32_t index, VertexComponent component, T& value) const;

    bool allocated_ = false;
    DXVertexBuffer vertexBuffer_;
};

} // namespace kv
