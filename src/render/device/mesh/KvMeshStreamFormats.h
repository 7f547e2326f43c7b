// The 49 stream classes, one per vertex format, each a KvMeshStreamOf its
// format id and record. The records are checked against the format table
// here: a record whose size or any component's offset differs from the table
// does not compile.
#pragma once

#include "core/container/DynArray.h"
#include "render/device/mesh/KvMeshStream.h"

#include <cstddef>

namespace kv {

namespace mesh_detail {

// The record's layout is the table's: its size, and for every component
// either a member at the table's offset or no member where the table has none.
constexpr bool sitsAt(const VertexFormat& format, VertexComponent component, size_t offset)
{
    return format.offset(component) == static_cast<int32_t>(offset);
}

template <int32_t Id, typename Record>
constexpr bool recordMatchesTable()
{
    constexpr const VertexFormat& format = vertexFormat(Id);
    bool matches = sizeof(Record) == static_cast<size_t>(format.stride);
    const auto at = [](VertexComponent component, size_t offset) { return sitsAt(format, component, offset); };
    matches = matches && at(VERTEX_POSITION, offsetof(Record, position)) && at(VERTEX_TEXCOORD0,
        offsetof(Record, texCoord0));
    if constexpr (requires { Record::normal; })
        matches = matches && at(VERTEX_NORMAL, offsetof(Record, normal));
    else
        matches = matches && !format.has(VERTEX_NORMAL);
    if constexpr (requires { Record::color; })
        matches = matches && at(VERTEX_COLOR, offsetof(Record, color));
    else
        matches = matches && !format.has(VERTEX_COLOR);
    if constexpr (requires { Record::lightmapTexCoord; })
        matches = matches && at(VERTEX_LIGHTMAP, offsetof(Record, lightmapTexCoord));
    else
        matches = matches && !format.has(VERTEX_LIGHTMAP);
    if constexpr (requires { Record::texCoord1; })
        matches = matches && at(VERTEX_TEXCOORD1, offsetof(Record, texCoord1));
    else
        matches = matches && !format.has(VERTEX_TEXCOORD1);
    if constexpr (requires { Record::binormal; })
        matches = matches && at(VERTEX_BINORMAL, offsetof(Record, binormal));
    else
        matches = matches && !format.has(VERTEX_BINORMAL);
    if constexpr (requires { Record::blendIndices; })
        matches = matches && at(VERTEX_BLENDINDICES, offsetof(Record, blendIndices));
    else
        matches = matches && !format.has(VERTEX_BLENDINDICES);
    if constexpr (requires { Record::blendWeights; })
        matches = matches && at(VERTEX_BLENDWEIGHTS, offsetof(Record, blendWeights));
    else
        matches = matches && !format.has(VERTEX_BLENDWEIGHTS);
    return matches;
}

} // namespace mesh_detail

template <int32_t Id, typename Record>
class KvMeshStreamOf final : public KvMeshStream {
    static_assert(mesh_detail::recordMatchesTable<Id, Record>(), "the record differs from the format table");

public:
    using Vertex = Record;
    static constexpr int32_t FORMAT_ID = Id;

    KvMeshStreamOf() = default;

    int32_t formatId() const override { return Id; }
    int32_t count() const override { return vertices_.count(); }
    int32_t capacity() const override { return vertices_.capacity(); }
    int32_t append() override { return vertices_.append(Record {}) ? vertices_.count() - 1 : -1; }
    void clear() override { vertices_.release(); }
    int32_t readBody(DataStream& stream) override { return vertices_.read(stream); }
    int32_t writeBody(DataStream& stream) const override { return vertices_.writeDwords(stream); }
    uint8_t* data() override { return reinterpret_cast<uint8_t*>(vertices_.data()); }
    const uint8_t* data() const override { return reinterpret_cast<const uint8_t*>(vertices_.data()); }

    // Exactly `count` zeroed vertices; false when memory runs out.
    bool resize(int32_t count) { return vertices_.resize(count); }
    Record& operator[](int32_t index) { return vertices_[index]; }
    const Record& operator[](int32_t index) const { return vertices_[index]; }

private:
    DynArray<Record> vertices_;
};

#define KV_DECLARE_STREAM_CLASS(id, suffix) using KvMeshStream_##suffix = KvMeshStreamOf<id, Vertex_##suffix>;
KV_VERTEX_FORMAT_LIST(KV_DECLARE_STREAM_CLASS)
#undef KV_DECLARE_STREAM_CLASS

} // namespace kv
