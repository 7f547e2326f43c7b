/*
 * Reads a compiled shader's token stream in place: the constructor checks the version token and
 * takes stage and version from it, and the other methods walk the tokens behind it to find the
 * program's size or a comment block. The bytes are viewed, not copied, so they must outlive this
 * object and a found payload.
 */
#include "platform/gfx/shader/GfxShaderBytecode.h"

#include <cstring>

namespace kv::platform {

GfxShaderBytecode::GfxShaderBytecode(std::span<const uint8_t> bytes) : bytes_(bytes)
{
    if (tokenCount() == 0) {
        return;
    }
    const uint32_t version = token(0);
    const uint32_t kind = version >> 16;
    if (kind != 0xFFFE && kind != 0xFFFF) {
        return;
    }
    valid_ = true;
    stage_ = kind == 0xFFFE ? GFX_SHADER_VERTEX : GFX_SHADER_PIXEL;
    major_ = static_cast<int32_t>((version >> 8) & 0xFF);
    minor_ = static_cast<int32_t>(version & 0xFF);
}

uint32_t GfxShaderBytecode::token(size_t index) const
{
    uint32_t value = 0;
    // Copied bytewise because the data need not be aligned for a uint32_t. The index is not
    // checked; callers keep it below tokenCount().
    std::memcpy(&value, bytes_.data() + index * 4, 4);
    return value;
}

size_t GfxShaderBytecode::stepFrom(uint32_t value) const
{
    // Comment payloads and instruction operands may hold any value, the end
    // token and comment headers included, so they are stepped over whole.
    // Only programs of version 2 and later give instruction lengths; older
    // ones are walked a token at a time.
    if ((value & 0xFFFF) == COMMENT_OPCODE) {
        return 1 + ((value >> 16) & 0x7FFF);
    }
    // A length field of 2 steps 3 tokens: the instruction and its two operands.
    return major_ >= 2 ? 1 + ((value >> 24) & 0xF) : 1;
}

size_t GfxShaderBytecode::programSize() const
{
    if (!valid_) {
        return 0;
    }
    size_t index = 1;
    while (index < tokenCount()) {
        const uint32_t value = token(index);
        if (value == END_TOKEN) {
            return (index + 1) * 4;
        }
        index += stepFrom(value);
    }
    return 0;
}

GfxShaderBytecode::Comment GfxShaderBytecode::findComment(uint32_t fourcc, std::span<const uint8_t>* payload) const
{
    *payload = {};
    if (!valid_) {
        return Comment::MALFORMED;
    }
    size_t index = 1;
    while (index < tokenCount()) {
        const uint32_t value = token(index);
        if (value == END_TOKEN) {
            break;
        }
        if ((value & 0xFFFF) != COMMENT_OPCODE) {
            index += stepFrom(value);
            continue;
        }
        const size_t length = (value >> 16) & 0x7FFF;
        // The subtraction cannot wrap, as index is below tokenCount(). With 10 tokens and a
        // comment at 4, at most 5 may follow.
        if (length > tokenCount() - index - 1) {
            return Comment::MALFORMED;
        }
        // The length includes the fourcc, so a length of 7 gives a 24-byte payload.
        if (length >= 1 && token(index + 1) == fourcc) {
            *payload = bytes_.subspan((index + 2) * 4, (length - 1) * 4);
            return Comment::FOUND;
        }
        index += 1 + length;
    }
    return Comment::MISSING;
}

} // namespace kv::platform
