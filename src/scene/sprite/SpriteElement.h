// One element of a sprite model: a named picture of the sprite, the texture
// it shows, and the placement, depth and properties its author gave it.
// Names live in fixed buffers of 127 characters and a terminator.
//
// Stored record (little-endian): uint16 id length, the id's bytes, uint16
// texture length, the texture's bytes (no terminators), int16 x, y, dx, dy,
// float32 depth, uint32 flags.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

class DataStream;

// Bits of SpriteElement::flags; the others are kept as stored.
enum SpriteElementFlag : uint32_t {
    SPRITE_ELEMENT_ANIMATED = 0x1,
    SPRITE_ELEMENT_HAS_ALPHA = 0x2,
};

struct SpriteElement {
    static constexpr int32_t NAME_CAPACITY = 128;
    static constexpr int32_t MAX_NAME_LENGTH = NAME_CAPACITY - 1;
    // The fixed part after the two names: x, y, dx, dy, depth, flags.
    static constexpr int32_t RECORD_TAIL_BYTES = 4 * 2 + 4 + 4;
    // The smallest stored record: two empty names and the fixed part.
    static constexpr int32_t MIN_RECORD_BYTES = 2 + 2 + RECORD_TAIL_BYTES;

    char id[NAME_CAPACITY];
    char texture[NAME_CAPACITY];
    int16_t x;
    int16_t y;
    int16_t dx;
    int16_t dy;
    float depth;
    uint32_t flags;

    // Bytes read, or the first negative result. A stored name longer than
    // the buffer holds is refused (-1) before its bytes are read.
    [[nodiscard]] int32_t read(DataStream& stream);
    // Bytes written, or the first negative result.
    [[nodiscard]] int32_t write(DataStream& stream) const;
};

static_assert(sizeof(SpriteElement) == 272);
static_assert(offsetof(SpriteElement, texture) == 128);
static_assert(offsetof(SpriteElement, x) == 256);
static_assert(offsetof(SpriteElement, dy) == 262);
static_assert(offsetof(SpriteElement, depth) == 264);
static_assert(offsetof(SpriteElement, flags) == 268);

// An element with empty names and every number 0.
SpriteElement emptySpriteElement();
// Copies text into a name buffer, cut to the buffer's 127 characters.
void setSpriteElementName(char (&name)[SpriteElement::NAME_CAPACITY], const char* text);

} // namespace kv
