// A sprite's element states against its model: made one per element, found
// by name, and asked by the 2D interface whether a group of them shows.
#include "scene/Sprite.h"

#include "core/log/Logger.h"
#include "scene/sprite/KvModelSprite.h"

#include <cstring>

namespace kv {

namespace {

// Elements that show from the start: the background and its "bg-" parts.
bool startsShown(const char* name)
{
    return std::strcmp(name, "background") == 0 || std::strncmp(name, "bg-", 3) == 0;
}

// The 2D interface compares at most this many characters of a prefix.
constexpr size_t ELEMENT_PREFIX_LIMIT = 128;

} // namespace

bool Sprite::setupElements(int32_t expected)
{
    const KvModelSprite* source = model();
    const int32_t count = source ? source->elementCount() : 0;
    if (expected >= 0 && expected != count) {
        logger().error("Elements count in sprite [%s] is Invalid. Expected %i, but found %i", instanceName_.c_str(),
            count, expected);
        return false;
    }
    clearElements();
    elements_.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto state = std::make_unique<SpriteElementState>(*this, i);
        if (startsShown(source->elementAt(i).id))
            state->flags |= SpriteElementState::FLAG_SHOWN;
        elements_.push_back(std::move(state));
    }
    return true;
}

int32_t Sprite::findElement(const char* name) const
{
    const KvModelSprite* source = model();
    return source && name ? source->findElement(name) : -1;
}

int32_t Sprite::isElementVisible(const char* prefix) const
{
    const KvModelSprite* source = model();
    if (!source)
        return 0;
    const size_t length = prefix ? strnlen(prefix, ELEMENT_PREFIX_LIMIT) : 0;
    bool matched = false;
    const int32_t count = std::min(source->elementCount(), elementCount());
    for (int32_t i = 0; i < count; ++i) {
        if (length > 0 && std::strncmp(source->elementAt(i).id, prefix, length) != 0)
            continue;
        if (element(i).shown())
            return 1;
        matched = true;
    }
    return matched ? 0 : -1;
}

} // namespace kv
