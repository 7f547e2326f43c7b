/*
 * Tracks one element of a sprite: whether it is shown, the texture it holds, and its saved record.
 * setVisible changes the shown bit and, for a pushed sprite, goes on to registerTexture or
 * unregisterTexture, which keep the registered bit. The element's name and texture settings are
 * looked up in the sprite's model by index when needed, not copied here. Loading restores the
 * flags and the texture reference but not the registration, which has to be made again.
 */
#include "scene/sprite/SpriteElementState.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "scene/Sprite.h"
#include "scene/sprite/KvModelSprite.h"
#include "scene/sprite/SpriteHost.h"

namespace kv {

SpriteElementState::~SpriteElementState()
{
    texture.release(false);
}

// Null means no model or an index outside it, so a non-null result also tells the caller that
// elementAt may be used. The pointer leads into the model's own buffer.
const char* SpriteElementState::elementName() const
{
    const KvModelSprite* model = sprite->model();
    if (!model || index < 0 || index >= model->elementCount())
        return nullptr;
    return model->elementAt(index).id;
}

void SpriteElementState::setVisible(bool show)
{
    if (shown() == show)
        return;
    const char* verb = show ? "Show" : "Hide";
    const char* instance = sprite->name().c_str();
    const char* resource = sprite->GameObject::name().c_str();
    if (const char* element = elementName())
        logger().systemInfo("%s sprite element [%s.%s] (%s)", verb, instance, element, resource);
    else
        logger().systemInfo("%s sprite element [%s.%i] (%s)", verb, instance, index, resource);
    // The bit changes whether or not the sprite is pushed, so an unpushed sprite still remembers
    // which elements are to be shown.
    if (show)
        flags |= FLAG_SHOWN;
    else
        flags &= ~FLAG_SHOWN;
    if (sprite->pushed()) {
        if (!show) {
            (void)unregisterTexture(true);
        } else if (registerTexture()) {
            // With several frames the movie to start is the current frame's; otherwise the
            // reference has a single handler.
            DXTextureHandler* handler = texture.frameCount() > 1 ? texture.currentHandler() : texture.handler();
            if (handler)
                (void)handler->startMovie();
        }
    }
    if (show)
        flags |= FLAG_AMBIENCE;
    else
        flags &= ~FLAG_AMBIENCE;
}

bool SpriteElementState::registerTexture()
{
    const char* element = elementName();
    // This test also covers the model pointer and the index that are used unchecked further down.
    if (!element)
        return logger().error("Sprite push: Can't get sprite source data");
    const char* instance = sprite->name().c_str();
    if (registered())
        return logger().error("Can't twice register sprite [%s] element [%s]", instance, element);
    const SpriteElement& stored = sprite->model()->elementAt(index);
    // An element without a texture has nothing to register, and its
    // reference stays absent: a present one without a name is no record a
    // saved game can be read back from.
    if (stored.texture[0] == '\0')
        return logger().error("Fail push sprite [%s.%s]", instance, element);
    // Whatever the reference held before is let go before setup gives it a new name.
    texture.release(true);
    texture.setup(stored.texture, TextureRef::KIND_2D, 0, 0, (stored.flags & SPRITE_ELEMENT_HAS_ALPHA) != 0 ? 1 : 0);
    // The host is null after hostGone, and the push then fails with a log entry instead of
    // following a null pointer.
    TextureManager* textures = sprite->host() ? sprite->host()->spriteTextures() : nullptr;
    if (!textures || !texture.allocateDefault(*textures, TEXTURE_USAGE, false))
        return logger().error("Fail push sprite [%s.%s]", instance, element);
    // Set after the allocation has succeeded, so a failed attempt can be repeated without being
    // refused as a second registration.
    flags |= FLAG_REGISTERED;
    return true;
}

// An unregistered element is logged and gives false, but its reference is released and the bit
// cleared all the same.
bool SpriteElementState::unregisterTexture(bool unload)
{
    bool result = true;
    if (!registered())
        result = logger().error("Can't pop sprite [%s] element [%i]: register first", sprite->name().c_str(), index);
    texture.release(unload);
    flags &= ~FLAG_REGISTERED;
    return result;
}

int32_t SpriteElementState::write(DataStream& out) const
{
    FieldWriter fields(out);
    // The byte tells the reader whether a texture follows. Without one the record is 4 + 4 + 1 = 9
    // bytes.
    fields(flags)(index)(static_cast<uint8_t>(texture.present() ? 1 : 0));
    if (texture.present())
        fields.part([this](DataStream& stream) { return texture.writeData(stream); });
    return fields.result();
}

int32_t SpriteElementState::readTexture(DataStream& in)
{
    // An empty name comes back as a code instead of a byte count, so the start is kept to work out
    // the length from the stream position.
    const int32_t start = in.tell();
    const int32_t result = texture.read(in);
    if (result != TextureRef::READ_EMPTY_NAME)
        return result;
    // Earlier builds saved an element without a texture, once shown, as a
    // present reference with an empty name: its record is whole, and it
    // reads as the absent reference it stands for.
    texture.clear();
    return in.tell() - start;
}

int32_t SpriteElementState::read(DataStream& in)
{
    FieldReader fields(in, "SpriteElementState");
    uint32_t storedFlags = 0;
    int32_t storedIndex = 0;
    fields(storedFlags)(storedIndex);
    if (fields.failed())
        return fields.result();
    // Elements are matched by position, so a different stored index means the record belongs to
    // another element; it is refused before the texture is touched.
    if (storedIndex != index) {
        logger().error("Sprite [%s]: stored element %i found at position %i", sprite->name().c_str(), storedIndex,
            index);
        return -1;
    }
    // The presence byte is not read here: texture.read starts at it.
    fields.part([this](DataStream& stream) { return readTexture(stream); });
    if (fields.failed())
        return fields.result();
    // Flags are taken over last, so a failed read leaves the old ones. The registered bit is
    // masked out because loading allocates no texture, and registerTexture would refuse an element
    // that carried it.
    flags = storedFlags & ~FLAG_REGISTERED;
    return fields.result();
}

} // namespace kv
