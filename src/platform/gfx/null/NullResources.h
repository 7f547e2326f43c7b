// CPU-backed resources of the null backend. They behave as the real ones do
// (locking rules, levels, faces) and record their lock calls.
#pragma once

#include "platform/gfx/GfxBufferStorage.h"
#include "platform/gfx/GfxBuffers.h"
#include "platform/gfx/GfxMemorySurface.h"
#include "platform/gfx/GfxShader.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxVertexDeclaration.h"
#include "platform/gfx/null/NullShared.h"

#include <span>
#include <vector>

namespace kv::platform {

// Vertex and index buffers share this template and differ only in Base. The bytes and the locked
// state live in storage_; this class puts the call log and the script in front of it.
template <class Base>
class NullBuffer final : public Base, public NullIdentified {
public:
    // The number is drawn from shared while the bases are built. Bases come before members, so
    // this happens before shared_ takes the pointer over; reading shared after that would find it
    // empty.
    NullBuffer(std::shared_ptr<GfxDeviceLink> link, std::shared_ptr<NullShared> shared, const GfxBufferDesc& desc)
        : Base(std::move(link)), NullIdentified(shared->nextId++), shared_(std::move(shared)), desc_(desc),
          storage_(desc.size)
    {
    }

    GfxBufferDesc desc() const override { return desc_; }
    bool isLocked() const override { return storage_.isLocked(); }

    // The call is recorded before the script is asked, so a lock that is scripted to fail still
    // appears in the log. The flags are only recorded; storage_ never sees them.
    GfxResult lock(int32_t offset, int32_t size, void** data, uint32_t flags) override
    {
        shared_->log.add("lock", {static_cast<double>(nullId()), static_cast<double>(offset),
            static_cast<double>(size), static_cast<double>(flags)});
        // A scripted failure returns before storage_ is touched, so the buffer's locked state does
        // not change and the caller gets a null pointer instead of a stale one.
        const GfxResult scripted = shared_->script.take("lock");
        if (gfxFailed(scripted)) {
            if (data) {
                *data = nullptr;
            }
            return scripted;
        }
        return storage_.lock(offset, size, data);
    }

    GfxResult unlock() override
    {
        // Unlock is recorded but does not consult the script, so it cannot be scripted to fail.
        // The range handed to storage_ below is dropped.
        shared_->log.add("unlock", {static_cast<double>(nullId())});
        int32_t offset = 0;
        int32_t size = 0;
        return storage_.unlock(&offset, &size);
    }

    const GfxBufferStorage& storage() const { return storage_; }

private:
    std::shared_ptr<NullShared> shared_;
    GfxBufferDesc desc_;
    GfxBufferStorage storage_;
};

using NullVertexBuffer = NullBuffer<GfxVertexBuffer>;
using NullIndexBuffer = NullBuffer<GfxIndexBuffer>;

// The base class supplies the surface itself; this one adds a number and the two hooks. Only the
// lock hook returns a result, so only it can report a failure.
class NullSurface final : public GfxMemorySurface, public NullIdentified {
public:
    NullSurface(std::shared_ptr<GfxDeviceLink> link, std::shared_ptr<NullShared> shared, const GfxSurfaceDesc& desc);

protected:
    GfxResult beforeLock(const GfxRect* rect, uint32_t flags) override;
    void beforeUnlock() override;

private:
    std::shared_ptr<NullShared> shared_;
};

// Levels (and faces) of a texture, each a null surface owned here.
class NullTextureLevels {
public:
    NullTextureLevels(const std::shared_ptr<GfxDeviceLink>& link, const std::shared_ptr<NullShared>& shared,
        int32_t faces, int32_t width, int32_t height, int32_t levels, uint32_t usage, GfxFormat format,
        GfxPool pool, GfxResourceType type);

    int32_t levelCount() const { return levels_; }
    // The pointer is borrowed: surfaces_ keeps ownership, so it must not outlive the texture that
    // holds these levels.
    NullSurface* surface(int32_t face, int32_t level) const;
    GfxResult levelDesc(int32_t level, GfxSurfaceDesc* desc) const;

private:
    int32_t levels_;
    // All levels of face 0 come first, then those of face 1. With 3 levels, level 1 of face 2 is
    // entry 2 * 3 + 1 = 7.
    std::vector<std::unique_ptr<NullSurface>> surfaces_; // face-major
};

// A plain texture uses the level set with face 0 only. Its own number is separate from those its
// level surfaces carry.
class NullTexture final : public GfxTexture, public NullIdentified {
public:
    NullTexture(std::shared_ptr<GfxDeviceLink> link, const std::shared_ptr<NullShared>& shared, int32_t width,
        int32_t height, int32_t levels, uint32_t usage, GfxFormat format, GfxPool pool);

    int32_t levelCount() const override { return levels_.levelCount(); }
    GfxFormat format() const override { return format_; }
    uint32_t usage() const override { return usage_; }
    GfxPool pool() const override { return pool_; }
    GfxResult levelDesc(int32_t level, GfxSurfaceDesc* desc) const override { return levels_.levelDesc(level, desc); }
    GfxSurface* surfaceLevel(int32_t level) override { return levels_.surface(0, level); }
    GfxResult lockRect(int32_t level, GfxLockedRect* locked, const GfxRect* rect, uint32_t flags) override;
    GfxResult unlockRect(int32_t level) override;

private:
    // Kept here because levels_ has no getter for format, usage or pool, only a description per
    // level.
    GfxFormat format_;
    uint32_t usage_;
    GfxPool pool_;
    NullTextureLevels levels_;
};

// Same layout as NullTexture, but surfaces and locks are addressed by face as well as level.
class NullCubeTexture final : public GfxCubeTexture, public NullIdentified {
public:
    NullCubeTexture(std::shared_ptr<GfxDeviceLink> link, const std::shared_ptr<NullShared>& shared, int32_t edge,
        int32_t levels, uint32_t usage, GfxFormat format, GfxPool pool);

    int32_t levelCount() const override { return levels_.levelCount(); }
    GfxFormat format() const override { return format_; }
    uint32_t usage() const override { return usage_; }
    GfxPool pool() const override { return pool_; }
    GfxResult levelDesc(int32_t level, GfxSurfaceDesc* desc) const override { return levels_.levelDesc(level, desc); }
    GfxSurface* cubeMapSurface(GfxCubeFace face, int32_t level) override;
    GfxResult lockRect(GfxCubeFace face, int32_t level, GfxLockedRect* locked, const GfxRect* rect,
        uint32_t flags) override;
    GfxResult unlockRect(GfxCubeFace face, int32_t level) override;

private:
    GfxFormat format_;
    uint32_t usage_;
    GfxPool pool_;
    NullTextureLevels levels_;
};

class NullVertexDeclaration final : public GfxVertexDeclaration, public NullIdentified {
public:
    // The caller supplies the number. Unlike the buffers, this object keeps no shared state and so
    // has no log or script to reach.
    NullVertexDeclaration(std::shared_ptr<GfxDeviceLink> link, int32_t id, std::vector<GfxVertexElement> elements)
        : GfxVertexDeclaration(std::move(link), std::move(elements)), NullIdentified(id)
    {
    }
};

// A vertex or pixel shader of the null device.
template <typename Base>
class NullShader final : public Base, public NullIdentified {
public:
    // Takes a ready number too, so whoever creates the shader must draw it from the shared counter
    // to keep numbers distinct.
    NullShader(std::shared_ptr<GfxDeviceLink> link, int32_t id, std::span<const uint8_t> bytecode)
        : Base(std::move(link), bytecode), NullIdentified(id)
    {
    }
};

} // namespace kv::platform
