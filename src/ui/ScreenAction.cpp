/*
 * Edits an action's grid mask, decides whether the action can be hit, and moves the record to and
 * from a stream. Availability is worked out from the name alone: the part that names an object is
 * looked up in the world, and "spr:" names must also have a shown element in the screen's sprite.
 * Reading and writing chain the same fields in the same order, and the running total doubles as
 * the error result.
 */
#include "ui/ScreenAction.h"

#include "core/log/Logger.h"
#include "core/stream/DataStream.h"
#include "ui/ActionScreen.h"
#include "ui/ScreenActionStream.h"
#include "ui/ScreenActionWorld.h"

#include <cstring>

namespace kv {
namespace {

constexpr const char SPRITE_PREFIX[] = "spr:";

// The object and element an action's name ties it to: "zone:lamp=on" gives
// the object "lamp" and the element "on"; "hotspot" the object "hotspot".
// Fixed buffers: the frame's hit test asks this of many actions.
struct ActionLink {
    char object[NAME_CAPACITY + 1] = {}; // room for the "=" of a 1:N prefix
    // Set only when text follows the "=": "lamp=" still gives the object "lamp" but counts as
    // having no element.
    bool hasElement = false;
};

// A colon or equals sign at the very start does not split: ":lamp" stays whole as the object. Only
// the first colon counts, so "a:b:c" gives "b:c", and "zone:" gives an empty object.
ActionLink linkOf(const char* name)
{
    ActionLink link;
    const char* object = name;
    const char* const colon = std::strchr(name, ':');
    if (colon && colon != name)
        object = colon + 1;
    const char* const equals = std::strchr(object, '=');
    size_t length = std::strlen(object);
    if (equals && equals != object) {
        link.hasElement = equals[1] != '\0';
        length = static_cast<size_t>(equals - object);
    }
    std::memcpy(link.object, object, length);
    return link;
}

// The sprite part of the check: the screen's sprite must hold the element the
// name links to, shown.
bool spriteLinkShown(const char* actionName, ActionLink& link, const char* screen, ScreenActionWorld& world)
{
    if (!world.hasScreenSprite(screen))
        return false;
    if (link.hasElement) {
        // The element is looked up under its full name, object and all: "spr:lamp=on" asks the
        // sprite for "lamp=on".
        const char* const fullElement = actionName + sizeof(SPRITE_PREFIX) - 1;
        const int32_t index = world.findElement(screen, fullElement);
        if (index < 0) {
            logger().error("Expected full 1:1 linked sprite [%s] for layer [%s]", fullElement, actionName);
            return false;
        }
        return world.isElementShown(screen, index);
    }
    // With no element in the name, an element called exactly like the object wins. Only without
    // one does the object become a prefix: "spr:lamp" tries "lamp", then the elements starting
    // with "lamp=", of which a positive answer is enough.
    const int32_t index = world.findElement(screen, link.object);
    if (index >= 0)
        return world.isElementShown(screen, index);
    char* const prefix = link.object;
    std::strcat(prefix, "=");
    const int32_t visible = world.isElementVisible(screen, prefix);
    if (visible < 0) {
        logger().error("Expected 1:N linked sprite with name [%s???]", prefix);
        return false;
    }
    return visible > 0;
}

// The stored size is sizeof(T), so changing a field's type in the record also changes the stream
// format.
template <typename T>
bool readStoredField(DataStream& stream, int32_t& total, T& value)
{
    return addStoredResult(total, readStoredBytes(stream, &value, static_cast<int32_t>(sizeof(T)), "an action"));
}

template <typename T>
bool writeStoredField(DataStream& stream, int32_t& total, const T& value)
{
    return addStoredResult(total, writeStoredBytes(stream, &value, static_cast<int32_t>(sizeof(T))));
}

} // namespace

void ScreenAction::setCell(int32_t x, int32_t y, bool set)
{
    if (!onGrid(x, y))
        return;
    // Each word holds 32 neighbouring columns of one row: cell (37, 10) is bit 5 of word 1 * 192 +
    // 10 = 202.
    const uint32_t bit = 1u << (x % 32);
    uint32_t& word = grid[wordIndex(x, y)];
    word = set ? (word | bit) : (word & ~bit);
}

void ScreenAction::clearGrid()
{
    std::memset(grid, 0, sizeof(grid));
}

bool ScreenAction::isAvailable(const char* screen, ScreenActionWorld* world) const
{
    if (!world)
        return true;
    // Copies: the world may change the records this action lives among.
    char actionName[NAME_CAPACITY] = {};
    char screenName[NAME_CAPACITY] = {};
    std::memcpy(actionName, name, strnlen(name, NAME_CAPACITY - 1));
    if (screen)
        std::memcpy(screenName, screen, strnlen(screen, NAME_CAPACITY - 1));
    ActionLink link = linkOf(actionName);
    // The object test applies to every name, "spr:" ones included; a negative answer makes the
    // action unavailable before the sprite is looked at.
    if (world->objectAction(link.object) < 0)
        return false;
    if (std::strncmp(actionName, SPRITE_PREFIX, sizeof(SPRITE_PREFIX) - 1) != 0)
        return true;
    return spriteLinkShown(actionName, link, screenName, *world);
}

int32_t ScreenAction::write(DataStream& stream) const
{
    int32_t total = 0;
    // The chain stops at the first failed write, and total then carries the negative result, so
    // the bool is not needed. An action named "door" takes 2 + 4 + 6172 = 6178 bytes.
    const bool written = addStoredResult(total, writeStoredName(stream, name)) &&
                         writeStoredField(stream, total, order) &&
                         writeStoredField(stream, total, help.x) && writeStoredField(stream, total, help.y) &&
                         writeStoredField(stream, total, red) && writeStoredField(stream, total, green) &&
                         writeStoredField(stream, total, blue) &&
                         addStoredResult(total, writeStoredBytes(stream, grid, static_cast<int32_t>(sizeof(grid)))) &&
                         writeStoredField(stream, total, flags);
    (void)written;
    return total;
}

// The record is reset before the first field arrives, so after a failure the fields not reached
// hold their defaults and the old contents are gone.
int32_t ScreenAction::read(DataStream& stream)
{
    *this = ScreenAction();
    int32_t total = 0;
    const bool read = addStoredResult(total, readStoredName(stream, name, "an action")) &&
                      readStoredField(stream, total, order) && readStoredField(stream, total, help.x) &&
                      readStoredField(stream, total, help.y) && readStoredField(stream, total, red) &&
                      readStoredField(stream, total, green) && readStoredField(stream, total, blue) &&
                      addStoredResult(total, readStoredBytes(stream, grid, static_cast<int32_t>(sizeof(grid)),
                                                             "an action")) &&
                      readStoredField(stream, total, flags);
    (void)read;
    return total;
}

} // namespace kv
