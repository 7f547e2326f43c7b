// What a sprite keeps of one element of its model: whether it is shown,
// whether its texture is registered (allocated), and the ambience mark the
// scene's ambience keeps for shown elements. While its sprite is pushed a
// shown element keeps its texture registered.
//
// Stored record (little-endian): uint32 flags, int32 index, then the texture
// reference: uint8 present and, when not 0, its record.
#pragma once

#include "render/resource/texture/TextureRef.h"

#include <cstdint>

namespace kv {

class DataStream;
class Sprite;

class SpriteElementState {
public:
    static constexpr uint32_t FLAG_SHOWN = 0x1;
    static constexpr uint32_t FLAG_REGISTERED = 0x2;
    static constexpr uint32_t FLAG_AMBIENCE = 0x4;
    // Usage of the element textures: the sprites' own quality.
    static constexpr uint32_t TEXTURE_USAGE = 0x300;

    SpriteElementState(Sprite& owner, int32_t position) : index(position), sprite(&owner) {}
    // Lets go of the texture quietly: a registered one was the pop's to release.
    ~SpriteElementState();
    SpriteElementState(const SpriteElementState&) = delete;
    SpriteElementState& operator=(const SpriteElementState&) = delete;

    bool shown() const { return (flags & FLAG_SHOWN) != 0; }
    bool registered() const { return (flags & FLAG_REGISTERED) != 0; }
    bool ambience() const { return (flags & FLAG_AMBIENCE) != 0; }

    // Shows or hides the element (logged as "%s sprite element [%s.%s]
    // (%s)"); while the sprite is pushed the texture follows, and a shown
    // texture's companion movie starts again.
    void setVisible(bool show);
    // Sets the texture up for the element's texture name and allocates it;
    // refused (logged) without the sprite's model, when registered already,
    // when the element names no texture (the reference stays absent) and
    // when the texture cannot be allocated.
    [[nodiscard]] bool registerTexture();
    // Releases the texture (`unload`: a texture losing its last reference is
    // unloaded); false (logged) when it was not registered.
    [[nodiscard]] bool unregisterTexture(bool unload);

    // Bytes moved, or the first negative result.
    [[nodiscard]] int32_t write(DataStream& out) const;
    [[nodiscard]] int32_t read(DataStream& in);

    uint32_t flags = 0;
    int32_t index;
    TextureRef texture;
    Sprite* sprite;

private:
    // The element's name in the sprite's model, or none without the model.
    const char* elementName() const;
    // The texture reference's record; a present one without a name reads as
    // absent.
    [[nodiscard]] int32_t readTexture(DataStream& in);
};

} // namespace kv
