// The vertex arrays of one GL context: one array object per declaration and
// set of vertex buffers on its streams, holding the declaration's attribute
// formats and bindings, so a draw that returns to a layout it has drawn
// before binds one object instead of sending the layout again. Offsets,
// strides and the index buffer are kept per array and re-sent only when they
// differ (a streaming buffer drawn at a new offset each time would otherwise
// make an array per draw). An array is dropped with the declaration or
// buffer it names, so a later resource at the same address never meets a
// dead buffer's binding.
#pragma once

#include "platform/gfx/GfxStateStore.h"
#include "platform/gfx/gl/GlApi.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace kv::platform {

class GlVertexArrayCache {
public:
    // Arrays held at most; past it every array is dropped and made again
    // as draws ask, so a stream of short-lived buffers cannot grow it.
    static constexpr size_t MAX_ARRAYS = 4096;

    GlVertexArrayCache() = default;
    // Deletes every array; the context must be current.
    ~GlVertexArrayCache();
    GlVertexArrayCache(const GlVertexArrayCache&) = delete;
    GlVertexArrayCache& operator=(const GlVertexArrayCache&) = delete;

    // Binds the array of the state's declaration and streams, making it at
    // its first use, with the state's offsets, strides and (`indexed`) index
    // buffer.
    void bind(const GfxStateStore& state, bool indexed);
    // Drops the arrays that name the resource; an index buffer is forgotten
    // by the arrays that hold it.
    void forget(const GfxResource* resource);
    // Drops every array.
    void clear();
    // The next bind binds its array whatever this cache believes is bound.
    void forgetBinding() { bound_ = 0; }

    int32_t arrayCount() const { return static_cast<int32_t>(arrays_.size()); }
    // Arrays made so far, and binds of an array that was not bound already.
    int32_t madeCount() const { return madeCount_; }
    int32_t bindCount() const { return bindCount_; }

private:
    static constexpr size_t STREAMS = GfxStateStore::MAX_STREAMS;

    struct Key {
        const GfxVertexDeclaration* declaration = nullptr;
        std::array<const GfxVertexBuffer*, STREAMS> buffers {};
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Binding {
        int32_t offset = -1;
        int32_t stride = -1;
    };
    struct Array {
        GLuint name = 0;
        uint32_t streams = 0; // bit per stream the declaration reads
        std::array<Binding, STREAMS> bindings {};
        const GfxResource* indices = nullptr;
        bool indicesKnown = false;
    };

    Array& make(const Key& key);
    void release(Array& array);

    std::unordered_map<Key, Array, KeyHash> arrays_;
    GLuint bound_ = 0;
    // The array last bound, and its key, so the next draw of the same
    // layout does not look it up.
    Array* current_ = nullptr;
    Key currentKey_;
    // The state's bindings revision and the kind of draw at the last bind:
    // while both hold and the current array is still bound, a bind has
    // nothing to send.
    uint64_t boundRevision_ = 0;
    bool boundIndexed_ = false;
    int32_t madeCount_ = 0;
    int32_t bindCount_ = 0;
};

} // namespace kv::platform
