/*
 * Creates and releases the device buffers behind vertex streams and indices.
 */
#include "model/data/MeshBuffers.h"

#include "core/log/Logger.h"
#include "render/device/mesh/DXIndexBuffer.h"

namespace kv {

// Failures are not returned: a removed stream leaves a null slot, so the positions of the others
// hold and callers must test for null before drawing.
void allocateStreamBuffers(std::vector<std::unique_ptr<KvMeshStream>>& streams, const BufferDevice& device,
    const std::function<uint32_t(size_t)>& usage, const char* modelName)
{
    for (size_t i = 0; i < streams.size(); ++i) {
        if (!streams[i])
            continue;
        if (KvMeshStream::allocateGPU(*streams[i], device, usage(i)))
            continue;
        streams[i].reset();
        logger().error("Can't allocate mesh stream [%s:%i] : Removed", meshModelName(modelName),
            static_cast<int32_t>(i));
    }
}

void releaseStreamBuffers(std::vector<std::unique_ptr<KvMeshStream>>& streams)
{
    for (std::unique_ptr<KvMeshStream>& stream : streams)
        if (stream)
            (void)stream->releaseBuffer();
}

bool createIndexBuffer(DXIndexBuffer& buffer, const std::vector<uint32_t>& indices, const BufferDevice& device)
{
    if (!device.device || indices.empty())
        return false;
    if (!buffer.allocate(device, static_cast<int32_t>(indices.size())))
        return false;
    // A buffer that could not be filled is released again, so a false result does not leave it
    // allocated. An empty index list also gives false.
    if (!buffer.upload(indices.data(), 0)) {
        (void)buffer.release();
        return false;
    }
    return true;
}

} // namespace kv
