// Vertex and index buffers. A buffer is locked as a whole or in part, written
// through the returned pointer and unlocked; DISCARD hands out fresh memory,
// NOOVERWRITE promises not to touch what earlier draws still read.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxResult.h"

namespace kv::platform {

struct GfxBufferDesc {
    GfxFormat format = GFX_FORMAT_UNKNOWN; // index format; UNKNOWN for vertex buffers
    GfxResourceType type = GFX_RESOURCE_VERTEXBUFFER;
    uint32_t usage = 0;
    GfxPool pool = GFX_POOL_DEFAULT;
    int32_t size = 0;
};

class GfxBuffer : public GfxResource {
public:
    using GfxResource::GfxResource;

    virtual GfxBufferDesc desc() const = 0;
    // size 0 locks from offset to the end. Locking a locked buffer is refused.
    virtual GfxResult lock(int32_t offset, int32_t size, void** data, uint32_t flags) = 0;
    virtual GfxResult unlock() = 0;
    virtual bool isLocked() const = 0;

    GfxResourceType resourceType() const override { return desc().type; }
    GfxPool pool() const override { return desc().pool; }
};

class GfxVertexBuffer : public GfxBuffer {
public:
    using GfxBuffer::GfxBuffer;
};

class GfxIndexBuffer : public GfxBuffer {
public:
    using GfxBuffer::GfxBuffer;
};

} // namespace kv::platform
