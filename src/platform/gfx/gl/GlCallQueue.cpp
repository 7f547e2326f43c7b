/*
 * Records uniform uploads and draws per thread and replays them in the order they came. Each call
 * is a small record; uniform values lie in a float or an integer array, and the record keeps their
 * index. The thread's pending pointer is set while calls wait and cleared when they are settled,
 * which is how the gate knows whether there is work. Settling happens when another GL entry point
 * is called, when the call limit is reached, or before values would pass the word limit.
 */
#include "platform/gfx/gl/GlCallQueue.h"

namespace kv::platform {

// Constant-initialized, so the gate's test reads it without a check for first-use initialization.
constinit thread_local GlCallQueue* glPendingCalls = nullptr;

void glSettlePendingCalls()
{
    if (glPendingCalls != nullptr) {
        glPendingCalls->settle();
    }
}

size_t glUniformWords(GlUniformKind kind)
{
    switch (kind) {
    case GlUniformKind::FLOAT:
    case GlUniformKind::INT: return 1;
    case GlUniformKind::VEC3: return 3;
    case GlUniformKind::VEC4:
    case GlUniformKind::IVEC4: return 4;
    case GlUniformKind::MAT3: return 9;
    case GlUniformKind::MAT4: return 16;
    }
    return 0;
}

namespace {

// Decides which array holds a kind's values. Queueing and settling both ask here, so an index is
// read back from the array it was made for.
bool holdsIntegers(GlUniformKind kind)
{
    return kind == GlUniformKind::INT || kind == GlUniformKind::IVEC4;
}

// The GL call of one upload (the names in parentheses pass the gate by).
void makeUniform(GLuint program, GLint location, GLsizei count, GlUniformKind kind, const void* values)
{
    // Both views of the values are made, but only the one that fits the kind is read.
    const auto* floats = static_cast<const GLfloat*>(values);
    const auto* ints = static_cast<const GLint*>(values);
    switch (kind) {
    case GlUniformKind::FLOAT: (glProgramUniform1fv)(program, location, count, floats); break;
    case GlUniformKind::VEC3: (glProgramUniform3fv)(program, location, count, floats); break;
    case GlUniformKind::VEC4: (glProgramUniform4fv)(program, location, count, floats); break;
    case GlUniformKind::MAT3: (glProgramUniformMatrix3fv)(program, location, count, GL_FALSE, floats); break;
    case GlUniformKind::MAT4: (glProgramUniformMatrix4fv)(program, location, count, GL_FALSE, floats); break;
    case GlUniformKind::INT: (glProgramUniform1iv)(program, location, count, ints); break;
    case GlUniformKind::IVEC4: (glProgramUniform4iv)(program, location, count, ints); break;
    }
}

} // namespace

GlCallQueue& GlCallQueue::forThisThread()
{
    thread_local GlCallQueue queue;
    return queue;
}

GlCallQueue::GlCallQueue()
{
    // The queue settles before it would pass its bounds: it never grows.
    calls_.reserve(MAX_CALLS);
    // The word limit covers both arrays together, yet either may hold all of it, so each reserves
    // the full amount.
    floats_.reserve(MAX_WORDS);
    ints_.reserve(MAX_WORDS);
}

GlCallQueue::~GlCallQueue()
{
    // A thread that ends holding calls has no context left to make them in.
    if (glPendingCalls == this) {
        glPendingCalls = nullptr;
    }
}

void GlCallQueue::uniform(GLuint program, GLint location, GLsizei count, GlUniformKind kind, const void* values)
{
    // Also keeps a negative count from becoming a huge size in the cast below.
    if (count <= 0) {
        return;
    }
    // A MAT4 upload of 64 elements is 64 * 16 = 1024 words. Sixteen of them fill the 16384 words
    // exactly and stay queued; a seventeenth settles the queue first.
    const size_t words = glUniformWords(kind) * static_cast<size_t>(count);
    if (floats_.size() + ints_.size() + words > MAX_WORDS) {
        settle();
        if (words > MAX_WORDS) {
            // More values than the queue holds: made now, nothing being queued before them.
            makeUniform(program, location, count, kind, values);
            return;
        }
    }
    Call call {.kind = Kind::UNIFORM, .uniform = kind, .program = program, .location = location, .count = count};
    if (holdsIntegers(kind)) {
        const auto* ints = static_cast<const GLint*>(values);
        // An index rather than a pointer, taken before the values are appended so that it names
        // the first of them.
        call.at = ints_.size();
        ints_.insert(ints_.end(), ints, ints + words);
    } else {
        const auto* floats = static_cast<const GLfloat*>(values);
        call.at = floats_.size();
        floats_.insert(floats_.end(), floats, floats + words);
    }
    queue(call);
}

void GlCallQueue::drawElements(GLenum mode, GLsizei count, uintptr_t indexOffset, GLint baseVertex)
{
    queue({.kind = Kind::DRAW_ELEMENTS, .mode = mode, .location = baseVertex, .count = count, .at = indexOffset});
}

void GlCallQueue::drawArrays(GLenum mode, GLint first, GLsizei count)
{
    queue({.kind = Kind::DRAW_ARRAYS, .mode = mode, .location = first, .count = count});
}

// The 256th call is stored and then settled along with the rest, so the queue can be empty again
// on return.
void GlCallQueue::queue(const Call& call)
{
    calls_.push_back(call);
    glPendingCalls = this;
    if (calls_.size() >= MAX_CALLS) {
        settle();
    }
}

void GlCallQueue::settle()
{
    // Not pending while it settles: the calls below are the queued ones themselves.
    glPendingCalls = nullptr;
    for (const Call& call : calls_) {
        switch (call.kind) {
        // With an index buffer bound, GL takes the byte offset in the form of a pointer.
        case Kind::DRAW_ELEMENTS:
            (glDrawElementsBaseVertex)(call.mode, call.count, GL_UNSIGNED_SHORT,
                reinterpret_cast<const void*>(call.at), call.location);
            break;
        case Kind::DRAW_ARRAYS: (glDrawArrays)(call.mode, call.location, call.count); break;
        case Kind::UNIFORM:
            makeUniform(call.program, call.location, call.count, call.uniform,
                holdsIntegers(call.uniform) ? static_cast<const void*>(ints_.data() + call.at)
                                            : static_cast<const void*>(floats_.data() + call.at));
            break;
        }
    }
    // Cleared only after the loop, which reads the values in place; clearing keeps the reserved
    // capacity for the next run.
    calls_.clear();
    floats_.clear();
    ints_.clear();
}

} // namespace kv::platform
