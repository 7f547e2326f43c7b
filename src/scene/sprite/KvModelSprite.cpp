/*
 * Loads, saves and exports the element list of a sprite model, and looks elements up by name or
 * position. Reading a file goes from create through readModel, which checks the header, to
 * readBody, which replaces the element vector. Writing takes the same path in mirror image, so a
 * field added on one side has to be added at the same place on the other. The queries and the XML
 * export work from that vector, which is empty after a failed body read or a release.
 */
#include "scene/sprite/KvModelSprite.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/util/StringUtils.h"
#include "core/xml/XmlTag.h"

#include <cstring>

namespace kv {

int32_t KvModelSprite::create(DataStream& stream, std::unique_ptr<KvModelSprite>& out)
{
    // The caller's old model goes first, so a failed read can't leave it behind looking like the
    // result.
    out.reset();
    auto created = std::make_unique<KvModelSprite>();
    const int32_t result = created->readModel(stream);
    if (result >= 0)
        out = std::move(created);
    return result;
}

int32_t KvModelSprite::readModel(DataStream& stream)
{
    FieldReader in(stream, "sprite model header");
    uint32_t magic = 0;
    uint32_t modelType = 0;
    in(magic);
    if (in.failed())
        return in.result();
    // The magic is tested before the type is read, so a foreign file is reported as foreign and
    // not as a wrong model type.
    if (magic != MODEL_MAGIC) {
        logger().error("Can't read sprite model: not model data (magic 0x%08X)", magic);
        return -1;
    }
    in(modelType);
    if (in.failed())
        return in.result();
    if (modelType != MODEL_TYPE_SPRITE) {
        logger().error("Can't read sprite model: model type %u is not a sprite model", modelType);
        return -1;
    }
    in(headerWord)(pose);
    // The header takes 60 bytes and the body at least 4 for its count, so a model without elements
    // reads 64 bytes in total.
    in.part([this](DataStream& body) { return readBody(body, true, nullptr); });
    return in.result();
}

int32_t KvModelSprite::writeModel(DataStream& stream) const
{
    FieldWriter out(stream);
    out(MODEL_MAGIC)(MODEL_TYPE_SPRITE)(headerWord)(pose);
    out.part([this](DataStream& body) { return writeBody(body, true, nullptr); });
    return out.result();
}

int32_t KvModelSprite::readBody(DataStream& stream, bool withBody, const char* context)
{
    (void)context;
    if (!withBody)
        return 0;
    // Cleared before the count is read, so a refused count also leaves the model empty.
    elements.clear();
    FieldReader in(stream, "sprite model");
    // A record takes at least 20 bytes, so 100 bytes after the count hold five elements at most,
    // and a count of 6 is refused.
    int32_t count = 0;
    // The count is checked against the bytes left before anything is made,
    // so a hostile count cannot ask for a huge array.
    in.count(count, SpriteElement::MIN_RECORD_BYTES);
    if (in.failed())
        return in.result();
    elements.assign(static_cast<size_t>(count), emptySpriteElement());
    for (SpriteElement& element : elements)
        in.record(element);
    // One bad record drops the whole list, so a model never keeps a tail of elements that are
    // still zeroed.
    if (in.failed())
        elements.clear();
    return in.result();
}

int32_t KvModelSprite::writeBody(DataStream& stream, bool withBody, const char* context) const
{
    (void)context;
    if (!withBody)
        return 0;
    FieldWriter out(stream);
    // The cast fixes the stored count at four bytes, the width readBody expects; size_t is wider
    // on 64-bit platforms.
    out(static_cast<uint32_t>(elements.size()));
    for (const SpriteElement& element : elements)
        out.record(element);
    return out.result();
}

void KvModelSprite::writeXml(XmlTag& parent) const
{
    XmlTag& list = parent.addChild("elements");
    list.addValueChild("count", "%i", elementCount());
    for (const SpriteElement& element : elements) {
        XmlTag& sprite = list.addChild("sprite");
        // The precision stops the print at 127 characters even if a name fills its buffer without
        // a terminator.
        sprite.setAttribute("id", "%.127s", element.id);
        sprite.setAttribute("texture", "%.127s", element.texture);
        sprite.setAttribute("x", "%i", static_cast<int32_t>(element.x));
        sprite.setAttribute("y", "%i", static_cast<int32_t>(element.y));
        sprite.setAttribute("dx", "%i", static_cast<int32_t>(element.dx));
        sprite.setAttribute("dy", "%i", static_cast<int32_t>(element.dy));
        sprite.setAttribute("depth", "%f", static_cast<double>(element.depth));
        // Other flag bits get no tag here; the binary record still carries them.
        if (element.flags & SPRITE_ELEMENT_ANIMATED)
            sprite.addChild("animated");
        if (element.flags & SPRITE_ELEMENT_HAS_ALPHA)
            sprite.addChild("has-alpha");
    }
}

void KvModelSprite::exportXml(XmlTag& parent) const
{
    XmlTag& model = parent.addChild("model");
    model.setAttribute("type", "%s", "sprite");
    writeXml(model);
}

bool KvModelSprite::release(const char* name)
{
    (void)name;
    // Count and capacity both go back to 0.
    std::vector<SpriteElement>().swap(elements);
    return true;
}

int32_t KvModelSprite::findElement(const char* name) const
{
    if (!name)
        return -1;
    // The buffer starts zeroed and at most 127 characters are copied, so its last byte stays a
    // terminator. "Sun" is looked up as "sun", and an empty name matches the first element whose
    // id is empty.
    char query[SpriteElement::NAME_CAPACITY] = {};
    for (int32_t i = 0; i < SpriteElement::MAX_NAME_LENGTH && name[i] != '\0'; ++i)
        query[i] = lowerAscii(name[i]);
    for (size_t i = 0; i < elements.size(); ++i)
        if (std::strncmp(elements[i].id, query, SpriteElement::NAME_CAPACITY) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t spriteElementCount(const KvModelSprite* model)
{
    return model ? model->elementCount() : 0;
}

std::string spriteElementName(const KvModelSprite* model, int32_t index)
{
    if (!model)
        return "NOT LOADED";
    // elementAt does no range check of its own, so the index has to be tested here.
    if (index < 0 || index >= model->elementCount())
        return "none";
    const SpriteElement& element = model->elementAt(index);
    return std::string(element.id, ::strnlen(element.id, SpriteElement::MAX_NAME_LENGTH));
}

} // namespace kv
