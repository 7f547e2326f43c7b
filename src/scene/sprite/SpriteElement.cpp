/*
 * Converts one sprite element between its fixed name buffers and its length-prefixed stored
 * record. Reading and writing handle the fields in the same order, which has to stay so for files
 * to load.
 */
#include "scene/sprite/SpriteElement.h"

#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cstring>
#include <string>

namespace kv {

namespace {

// FieldReader::string16 refuses lengths above the 127 characters of these
// buffers, so the copy below always fits with its terminator.
static_assert(FieldReader::MAX_STRING16 == SpriteElement::MAX_NAME_LENGTH);

std::string spriteNameText(const char (&name)[SpriteElement::NAME_CAPACITY])
{
    return std::string(name, ::strnlen(name, SpriteElement::MAX_NAME_LENGTH));
}

} // namespace

SpriteElement emptySpriteElement()
{
    SpriteElement element;
    // The struct has no member initializers, so its fields would otherwise hold indeterminate
    // values.
    std::memset(&element, 0, sizeof element);
    return element;
}

void setSpriteElementName(char (&name)[SpriteElement::NAME_CAPACITY], const char* text)
{
    // The parameter is a reference to the array, so sizeof gives 128, not a pointer's size.
    // Copying at most 127 characters then leaves the last byte zero.
    std::memset(name, 0, sizeof name);
    if (text)
        std::strncpy(name, text, SpriteElement::MAX_NAME_LENGTH);
}

int32_t SpriteElement::read(DataStream& stream)
{
    FieldReader in(stream, "sprite element");
    std::string idText;
    std::string textureText;
    // Both names are emptied first, so a failed read can't leave old text in them.
    std::memset(id, 0, sizeof id);
    std::memset(texture, 0, sizeof texture);
    in.string16(idText);
    if (!in.failed())
        setSpriteElementName(id, idText.c_str());
    in.string16(textureText);
    if (!in.failed())
        setSpriteElementName(texture, textureText.c_str());
    in(x)(y)(dx)(dy)(depth)(flags);
    return in.result();
}

int32_t SpriteElement::write(DataStream& stream) const
{
    FieldWriter out(stream);
    // Padding is not stored: id "sun" with no texture takes 2 + 3 + 2 + 16 = 23 bytes.
    out.string16(spriteNameText(id)).string16(spriteNameText(texture));
    out(x)(y)(dx)(dy)(depth)(flags);
    return out.result();
}

} // namespace kv
