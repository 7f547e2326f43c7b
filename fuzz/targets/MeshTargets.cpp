// Mesh chunks: a vertex stream's magic, format id and body, as .kvms files
// and inside model files hold them; and stored materials, as .kvmat files
// and model files hold them.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "render/resource/material/Material.h"
#include "render/device/mesh/KvMeshStream.h"

namespace kv::fuzz {

void fuzzMeshChunk(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvMeshStream> mesh;
    if (KvMeshStream::readNewChunk(stream, mesh) < 0 || !mesh)
        return;
    // A model reads its next chunk into a stream it already holds.
    std::unique_ptr<KvMeshStream> next = KvMeshStream::create(mesh->formatId());
    if (next)
        (void)KvMeshStream::readChunk(*next, stream);
    // What the fixed pipeline does with what was read: the head of every
    // record copied into the format's fallback.
    if (std::unique_ptr<KvMeshStream> fallback = KvMeshStream::create(mesh->format().fallback, mesh->count()))
        KvMeshStream::copyVerticesTo(*mesh, *fallback);
}

void fuzzMaterialInfo(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    MaterialInfo info;
    if (info.read(stream) < 0)
        return;
    // What a model does with what was read: the material set up from it.
    Material material;
    material.setup(info, MaterialVideo {});
}

} // namespace kv::fuzz
