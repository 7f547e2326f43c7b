/*
 * Turns the state store's declaration, vertex streams and index buffer into a bound GL vertex
 * array, using calls that edit an array by name without binding it. bind builds a key, finds or
 * makes its array, sends what differs from the values kept beside it, and binds last. current_,
 * currentKey_, bound_ and boundRevision_ are shortcuts over arrays_, so code that erases an entry
 * must also clear whichever of them refers to it.
 */
#include "platform/gfx/gl/GlVertexArrayCache.h"

#include "platform/gfx/gl/GlBuffer.h"
#include "platform/gfx/gl/GlPipeline.h"

#include <functional>

namespace kv::platform {

namespace {

struct VertexAttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

// Attributes reach the shader as floats, and `normalized` sets their scale: a byte of 255 arrives
// as 1.0 from UBYTE4N but as 255.0 from UBYTE4.
VertexAttributeFormat vertexAttributeFormat(GfxDeclType type)
{
    switch (type) {
    case GFX_DECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
    case GFX_DECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
    case GFX_DECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
    case GFX_DECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
    // 0xAARRGGBB is stored B, G, R, A: GL's BGRA size reorders it to r, g, b, a.
    case GFX_DECLTYPE_COLOR: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case GFX_DECLTYPE_UBYTE4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case GFX_DECLTYPE_SHORT2: return {2, GL_SHORT, GL_FALSE};
    case GFX_DECLTYPE_SHORT4: return {4, GL_SHORT, GL_FALSE};
    case GFX_DECLTYPE_UBYTE4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    }
    // A type outside the list is read as four floats.
    return {4, GL_FLOAT, GL_FALSE};
}

// The streams a declaration reads through attributes some pipeline takes.
uint32_t streamsRead(const GfxVertexDeclaration* declaration)
{
    uint32_t streams = 0;
    if (declaration) {
        for (const GfxVertexElement& element : declaration->elements()) {
            if (glAttributeOf(element.usage, element.usageIndex) != GL_ATTRIBUTE_NONE) {
                // One bit per stream: elements on streams 0 and 2 give 0b101. The stream number
                // must stay below 32 for the shift to be defined.
                streams |= 1u << element.stream;
            }
        }
    }
    return streams;
}

GLuint bufferName(const GfxVertexBuffer* buffer)
{
    return buffer ? static_cast<const GlVertexBuffer*>(buffer)->object().name() : 0;
}

} // namespace

size_t GlVertexArrayCache::KeyHash::operator()(const Key& key) const
{
    size_t hash = std::hash<const void*> {}(key.declaration);
    for (const GfxVertexBuffer* buffer : key.buffers) {
        // Multiplying before each mix makes the position count, so the same two buffers on swapped
        // streams normally hash differently.
        hash = hash * 1000003u ^ std::hash<const void*> {}(buffer);
    }
    return hash;
}

GlVertexArrayCache::~GlVertexArrayCache()
{
    clear();
}

void GlVertexArrayCache::clear()
{
    // current_ points into arrays_, so it is nulled before the map is emptied.
    glBindVertexArray(0);
    bound_ = 0;
    current_ = nullptr;
    for (auto& entry : arrays_) {
        glDeleteVertexArrays(1, &entry.second.name);
    }
    arrays_.clear();
}

GlVertexArrayCache::Array& GlVertexArrayCache::make(const Key& key)
{
    if (arrays_.size() >= MAX_ARRAYS) {
        // This also nulls current_; bind sets it again from the reference returned here.
        clear();
    }
    Array& array = arrays_[key];
    glCreateVertexArrays(1, &array.name);
    ++madeCount_;
    if (key.declaration) {
        for (const GfxVertexElement& element : key.declaration->elements()) {
            const GLuint location = glAttributeOf(element.usage, element.usageIndex);
            if (location == GL_ATTRIBUTE_NONE) {
                continue;
            }
            const VertexAttributeFormat format = vertexAttributeFormat(element.type);
            glVertexArrayAttribFormat(array.name, location, format.size, format.type, format.normalized,
                element.offset);
            // The stream number doubles as GL's binding index, so bind can later change a stream's
            // buffer, offset and stride without touching the attribute formats.
            glVertexArrayAttribBinding(array.name, location, element.stream);
            glEnableVertexArrayAttrib(array.name, location);
        }
    }
    array.streams = streamsRead(key.declaration);
    return array;
}

void GlVertexArrayCache::bind(const GfxStateStore& state, bool indexed)
{
    if (current_ && bound_ == current_->name && boundRevision_ == state.bindingsRevision()
        && boundIndexed_ == indexed) {
        return;
    }
    Key key;
    key.declaration = state.declaration();
    const uint32_t streams = current_ && currentKey_.declaration == key.declaration ? current_->streams
                                                                                     : streamsRead(key.declaration);
    for (size_t stream = 0; stream < STREAMS; ++stream) {
        // Streams the declaration does not read stay null in the key, so a buffer change there
        // still finds the same array.
        if ((streams & (1u << stream)) != 0) {
            key.buffers[stream] = state.stream(static_cast<int32_t>(stream)).buffer;
        }
    }
    if (!current_ || !(key == currentKey_)) {
        const auto found = arrays_.find(key);
        // Entries of an unordered_map do not move when it grows, so this pointer holds until the
        // entry itself is erased.
        current_ = found != arrays_.end() ? &found->second : &make(key);
        currentKey_ = key;
    }
    Array& array = *current_;
    for (size_t stream = 0; stream < STREAMS; ++stream) {
        if ((array.streams & (1u << stream)) == 0) {
            continue;
        }
        const GfxStateStore::StreamBinding& wanted = state.stream(static_cast<int32_t>(stream));
        Binding& held = array.bindings[stream];
        // A new array holds -1 for both values, so its first bind sends the streams it reads.
        // After that, a move from offset 0 to 4096 costs one call for that stream.
        if (held.offset != wanted.offset || held.stride != wanted.stride) {
            glVertexArrayVertexBuffer(array.name, static_cast<GLuint>(stream), bufferName(key.buffers[stream]),
                wanted.offset, wanted.stride);
            held = {wanted.offset, wanted.stride};
        }
    }
    // indicesKnown tells an array that was never given an index buffer from one that was given
    // null. A draw without indices leaves the element buffer as it is.
    if (indexed && (!array.indicesKnown || array.indices != state.indices())) {
        const auto* indices = static_cast<const GlIndexBuffer*>(state.indices());
        glVertexArrayElementBuffer(array.name, indices ? indices->object().name() : 0);
        array.indices = state.indices();
        array.indicesKnown = true;
    }
    if (bound_ != array.name) {
        glBindVertexArray(array.name);
        bound_ = array.name;
        ++bindCount_;
    }
    boundRevision_ = state.bindingsRevision();
    boundIndexed_ = indexed;
}

void GlVertexArrayCache::release(Array& array)
{
    if (bound_ == array.name) {
        bound_ = 0; // GL unbinds a deleted array itself
    }
    glDeleteVertexArrays(1, &array.name);
}

void GlVertexArrayCache::forget(const GfxResource* resource)
{
    if (!resource) {
        return;
    }
    // The remembered revision is given up, since arrays can change here without the store's
    // revision moving.
    boundRevision_ = 0;
    for (auto entry = arrays_.begin(); entry != arrays_.end();) {
        const Key& key = entry->first;
        bool names = key.declaration == resource;
        for (const GfxVertexBuffer* buffer : key.buffers) {
            names = names || buffer == resource;
        }
        if (names) {
            if (current_ == &entry->second) {
                current_ = nullptr;
            }
            release(entry->second);
            entry = arrays_.erase(entry);
            continue;
        }
        // The index buffer is not part of the key, so the array survives. Clearing indicesKnown
        // makes the next indexed bind send the buffer again, even if a new one has the same
        // address.
        if (entry->second.indices == resource) {
            entry->second.indices = nullptr;
            entry->second.indicesKnown = false;
        }
        ++entry;
    }
}

} // namespace kv::platform
