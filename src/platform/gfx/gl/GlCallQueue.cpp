#include "platform/gfx/gl/GlCallQueue.h"

#include <cstring>

namespace kv::platform {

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

GlCallQueue& GlCallQueue::forThisThread()
{
    thread_local GlCallQueue queue;
    return queue;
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
    if (count <= 0) {
        return;
    }
    const size_t words = glUniformWords(kind) * static_cast<size_t>(count);
    Call call;
    call.kind = Kind::UNIFORM;
    call.uniform = kind;
    call.program = program;
    call.location = location;
    call.count = count;
    const bool integers = kind == GlUniformKind::INT || kind == GlUniformKind::IVEC4;
    if (integers) {
        call.at = ints_.size();
        ints_.resize(ints_.size() + words);
        std::memcpy(ints_.data() + call.at, values, words * sizeof(GLint));
    } else {
        call.at = floats_.size();
        floats_.resize(floats_.size() + words);
        std::memcpy(floats_.data() + call.at, values, words * sizeof(GLfloat));
    }
    queue(call);
}

void GlCallQueue::drawElements(GLenum mode, GLsizei count, uintptr_t indexOffset, GLint baseVertex)
{
    Call call;
    call.kind = Kind::DRAW_ELEMENTS;
    call.mode = mode;
    call.location = baseVertex;
    call.count = count;
    call.at = indexOffset;
    queue(call);
}

void GlCallQueue::drawArrays(GLenum mode, GLint first, GLsizei count)
{
    Call call;
    call.kind = Kind::DRAW_ARRAYS;
    call.mode = mode;
    call.location = first;
    call.count = count;
    queue(call);
}

void GlCallQueue::queue(const Call& call)
{
    calls_.push_back(call);
    glPendingCalls = this;
    if (calls_.size() >= MAX_CALLS || floats_.size() + ints_.size() >= MAX_WORDS) {
        settle();
    }
}

void GlCallQueue::settle()
{
    // Not pending while it settles: the calls below are the queued ones
    // themselves (the names in parentheses pass the gate by).
    if (glPendingCalls == this) {
        glPendingCalls = nullptr;
    }
    for (const Call& call : calls_) {
        switch (call.kind) {
        case Kind::DRAW_ELEMENTS:
            (glDrawElementsBaseVertex)(call.mode, call.count, GL_UNSIGNED_SHORT,
                reinterpret_cast<const void*>(call.at), call.location);
            break;
        case Kind::DRAW_ARRAYS: (glDrawArrays)(call.mode, call.location, call.count); break;
        case Kind::UNIFORM: {
            const bool integers = call.uniform == GlUniformKind::INT || call.uniform == GlUniformKind::IVEC4;
            const GLfloat* floats = integers ? nullptr : floats_.data() + call.at;
            const GLint* ints = integers ? ints_.data() + call.at : nullptr;
            switch (call.uniform) {
            case GlUniformKind::FLOAT: (glProgramUniform1fv)(call.program, call.location, call.count, floats); break;
            case GlUniformKind::VEC3: (glProgramUniform3fv)(call.program, call.location, call.count, floats); break;
            case GlUniformKind::VEC4: (glProgramUniform4fv)(call.program, call.location, call.count, floats); break;
            case GlUniformKind::MAT3:
                (glProgramUniformMatrix3fv)(call.program, call.location, call.count, GL_FALSE, floats);
                break;
            case GlUniformKind::MAT4:
                (glProgramUniformMatrix4fv)(call.program, call.location, call.count, GL_FALSE, floats);
                break;
            case GlUniformKind::INT: (glProgramUniform1iv)(call.program, call.location, call.count, ints); break;
            case GlUniformKind::IVEC4: (glProgramUniform4iv)(call.program, call.location, call.count, ints); break;
            }
            break;
        }
        }
    }
    calls_.clear();
    floats_.clear();
    ints_.clear();
}

} // namespace kv::platform
