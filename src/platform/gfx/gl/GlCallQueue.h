// A thread's queue of the calls a draw makes most: its programs' uniform
// uploads and the draw itself. The engine's set-up of a draw and the
// driver's handling of it each need more code than the processor's
// instruction cache holds; made in turns, each pushes the other's code
// out at every draw. Queued, the engine sets up a run of draws, and the
// run reaches the driver in one tight loop.
//
// Nothing else is queued: every other GL entry point settles the queue
// first (GlCallGate.h), so the state a queued draw runs with is the state
// it was queued under. A uniform's values are copied when queued.
#pragma once

#include "platform/gfx/gl/GlApi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::platform {

enum class GlUniformKind : uint8_t { FLOAT, VEC3, VEC4, MAT3, MAT4, INT, IVEC4 };

// The 32-bit words one element of `kind` holds.
size_t glUniformWords(GlUniformKind kind);

class GlCallQueue {
public:
    // A queue this long settles itself: a run's calls and values stay in
    // the processor's caches until the driver reads them. One upload of
    // more values than MAX_WORDS is made at once, after what was queued.
    static constexpr size_t MAX_CALLS = 256;
    static constexpr size_t MAX_WORDS = 16 * 1024;

    static GlCallQueue& forThisThread();

    GlCallQueue();
    GlCallQueue(const GlCallQueue&) = delete;
    GlCallQueue& operator=(const GlCallQueue&) = delete;
    ~GlCallQueue();

    // glProgramUniform*v of `count` elements from `values` (floats or ints as `kind` says).
    void uniform(GLuint program, GLint location, GLsizei count, GlUniformKind kind, const void* values);
    // glDrawElementsBaseVertex with 16-bit indices from `indexOffset` bytes into the bound index buffer.
    void drawElements(GLenum mode, GLsizei count, uintptr_t indexOffset, GLint baseVertex);
    void drawArrays(GLenum mode, GLint first, GLsizei count);

    // Makes the queued calls, in order, and empties the queue.
    void settle();
    size_t size() const { return calls_.size(); }

private:
    enum class Kind : uint8_t { UNIFORM, DRAW_ELEMENTS, DRAW_ARRAYS };
    struct Call {
        Kind kind = Kind::UNIFORM;
        GlUniformKind uniform = GlUniformKind::VEC4;
        GLenum mode = 0;
        GLuint program = 0;
        GLint location = 0; // a uniform's location, a draw's first vertex or base vertex
        GLsizei count = 0;
        uintptr_t at = 0; // a uniform's first value, an indexed draw's byte offset
    };

    void queue(const Call& call);

    std::vector<Call> calls_;
    std::vector<GLfloat> floats_;
    std::vector<GLint> ints_;
};

} // namespace kv::platform
