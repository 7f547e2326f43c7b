// Sprite models (.sprite): the model header and the element records. What
// was read is looked up by every element's id, named through the sprites'
// queries, exported, and written again; a written model reads back to the
// same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/xml/XmlTag.h"
#include "scene/sprite/KvModelSprite.h"

#include <cstring>
#include <memory>

namespace kv::fuzz {

namespace {

bool spriteIdIsLowerCase(const char* id)
{
    for (; *id; ++id)
        if (*id >= 'A' && *id <= 'Z')
            return false;
    return true;
}

} // namespace

void fuzzSpriteFile(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<KvModelSprite> model;
    if (KvModelSprite::create(stream, model) < 0 || !model)
        return;
    for (int32_t i = 0; i < model->elementCount(); ++i) {
        const char* const id = model->elementAt(i).id;
        // An id in lower case is found, at its own place or at an earlier
        // element of the same id.
        const int32_t found = model->findElement(id);
        if (*id && spriteIdIsLowerCase(id) && (found < 0 || found > i))
            __builtin_trap();
    }
    for (int32_t i = -1; i <= model->elementCount(); ++i)
        (void)spriteElementName(model.get(), i);
    XmlTag exported("model");
    model->writeXml(exported);

    MemoryStream written;
    if (model->writeModel(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    std::unique_ptr<KvModelSprite> again;
    if (KvModelSprite::create(written, again) < 0 || !again)
        __builtin_trap();
    MemoryStream rewritten;
    if (again->writeModel(rewritten) < 0 || rewritten.size() != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();
}

} // namespace kv::fuzz
