// Device buffers of a mesh's streams and indices, shared by the mesh, its
// skinned instances and its instancing groups: a stream whose buffer cannot
// be made is removed for good (the rest still draw), a bad index set fails.
#pragma once

#include "render/device/mesh/BufferDevice.h"
#include "render/device/mesh/KvMeshStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class DXIndexBuffer;

// Gives each stream its device buffer with the usage flags `usage` answers
// for its position; a failing stream is deleted, its slot left null, and
// "Can't allocate mesh stream [model:index] : Removed" logged.
void allocateStreamBuffers(std::vector<std::unique_ptr<KvMeshStream>>& streams, const BufferDevice& device,
    const std::function<uint32_t(size_t)>& usage, const char* modelName);
// Releases each stream's device buffer.
void releaseStreamBuffers(std::vector<std::unique_ptr<KvMeshStream>>& streams);
// A 16-bit index buffer holding `indices`; false when it cannot be made or
// an index does not fit.
[[nodiscard]] bool createIndexBuffer(DXIndexBuffer& buffer, const std::vector<uint32_t>& indices,
    const BufferDevice& device);

inline const char* meshModelName(const char* name) { return name ? name : "NULL"; }
inline const char* meshElementName(const char* name) { return name ? name : ""; }

} // namespace kv
