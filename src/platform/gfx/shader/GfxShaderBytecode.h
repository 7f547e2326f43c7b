// A view of one compiled shader program: the token stream a device creates
// vertex and pixel shaders from. The stream is outside input (it comes from
// the shader package), so every step is bounds-checked and a stream that is
// not a program reads as invalid instead of being walked past its end.
//
// Layout, 32-bit little-endian tokens: a version token (0xFFFE for vertex,
// 0xFFFF for pixel programs in the high half, major and minor version in the
// low bytes), instructions (from version 2 on, an instruction token gives
// its operand token count in bits 24-27), comment blocks (low half 0xFFFE, length in tokens
// in bits 16-30, first payload token a four-character code) and the end
// token 0x0000FFFF.
#pragma once

#include "platform/gfx/shader/GfxShaderTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kv::platform {

class GfxShaderBytecode {
public:
    static constexpr uint32_t END_TOKEN = 0x0000FFFF;
    static constexpr uint32_t COMMENT_OPCODE = 0xFFFE;

    enum class Comment { FOUND, MISSING, MALFORMED };

    explicit GfxShaderBytecode(std::span<const uint8_t> bytes);

    // A version token of a vertex or pixel program leads the stream.
    bool valid() const { return valid_; }
    GfxShaderStage stage() const { return stage_; }
    int32_t majorVersion() const { return major_; }
    int32_t minorVersion() const { return minor_; }
    // The version token itself, 0 when invalid.
    uint32_t versionToken() const { return valid_ ? token(0) : 0; }
    // Bytes up to and including the end token; 0 when the stream is invalid
    // or no end token lies within it.
    size_t programSize() const;

    // The payload of the first comment block whose code is `fourcc`, after
    // the code. MALFORMED when a block claims more tokens than the stream
    // holds before the search ends.
    Comment findComment(uint32_t fourcc, std::span<const uint8_t>* payload) const;

    static constexpr uint32_t fourCC(char a, char b, char c, char d)
    {
        return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8
            | static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
    }

private:
    size_t tokenCount() const { return bytes_.size() / 4; }
    uint32_t token(size_t index) const;
    // Tokens from the instruction or comment token `value` to the next one.
    size_t stepFrom(uint32_t value) const;

    std::span<const uint8_t> bytes_;
    bool valid_ = false;
    GfxShaderStage stage_ = GFX_SHADER_VERTEX;
    int32_t major_ = 0;
    int32_t minor_ = 0;
};

} // namespace kv::platform
